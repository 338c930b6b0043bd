#include "science/workspace_open.h"

#include <cmath>

#include "astro/body.h"
#include "science/atmosphere_model.h"

namespace orvessa {

namespace {

// The body the selection names in the active system, if the workspace can describe it.
const BodyRecord* describable_body(const Sim& sim, const BodyTarget& target) {
  if (!sim.system) return nullptr;
  // ObjectId equality compares the kinds and only the fields each kind uses.
  if (!(sim.system->host == target.host)) return nullptr;
  if (target.index >= sim.system->bodies.size()) return nullptr;
  const BodyRecord& body = sim.system->bodies[target.index];
  const auto surface = static_cast<unsigned>(body.surface);
  if (surface < 1 || surface > 9) return nullptr;  // a star or a black hole has no atmosphere to show
  return &body;
}

}  // namespace

void open_spectroscopy_workspace(Sim& sim) {
  if (sim.workspace_open) {
    sim.workspace_open = false;
    return;
  }
  const BodyTarget* target = sim.selection ? std::get_if<BodyTarget>(&*sim.selection) : nullptr;
  if (!target) {
    sim.status.show(SPECTROSCOPY_REFUSAL, SPECTROSCOPY_REFUSAL_SECONDS);
    return;
  }
  const BodyRecord* body = describable_body(sim, *target);
  if (!body) return;

  SpectroscopyWorkspace& ws = sim.spectroscopy;
  if (sim.workspace_body != sim.selection) {
    ws = SpectroscopyWorkspace{};  // drops a running job's receiver too
    sim.workspace_body = sim.selection;
  }
  const bool in_solar_system = target->host == ObjectId::builtin(0);
  ws.planet_class = std::string(surface_kind_name(body->surface));
  ws.temperature_k = body->temperature_k;
  if (ws.body_name != body->name || ws.in_solar_system != in_solar_system) {
    ws.body_name = body->name;
    ws.in_solar_system = in_solar_system;
    ws.reference = atmosphere_reference(body->name, in_solar_system);
    ws.synthetic.reset();
    if (ws.reference.synthetic_supported && !ws.reference.species.empty())
      ws.synthetic = build_synthetic_spectrum(ws.reference, body->name);
    ws.imported.reset();
    ws.show_imported = false;
    ws.view.reset();
    ws.active_field = WORKSPACE_FIELD_NONE;
    ws.import_path.clear();
    ws.export_path.clear();
    ws.source_text.clear();
    ws.data_job.reset();  // a job still running is abandoned; its answer is never seen
    ws.status.clear();
    ws.status_is_error = false;
  }

  sim.search_text.reset();
  sim.menu_open = false;
  sim.help_shown = false;
  sim.workbench_open = false;
  sim.workspace_open = true;
}

}  // namespace orvessa
