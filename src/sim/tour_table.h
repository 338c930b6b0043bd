#pragma once
// The five guided tours: where each step flies (a search text), what the
// status line says on arrival and how long the tour stays there.
#include <array>
#include <span>
#include <string_view>

namespace orvessa {

struct TourStep {
  std::string_view query;    // found with the search, best hit
  std::string_view caption;  // status text shown on arrival
  double dwell = 0.0;        // s spent at the object before the next step
};

struct Tour {
  std::string_view name;
  std::string_view description;
  std::span<const TourStep> steps;
};

inline constexpr size_t TOUR_COUNT = 5;

// In menu order; a tour's index is its place here.
extern const std::array<Tour, TOUR_COUNT> TOURS;

}  // namespace orvessa
