/*
 * Pairs each cited source's title with its address as a compile-time constant. The CSV export
 * reads both parts from a calculator's reference list: it writes one record per reference, and
 * joins the titles, and separately the addresses, with " | " for the result and curve records.
 * Rewording a title here therefore also changes the exports of the tools that cite it. The
 * constants are inline, so the files that include this header share one object for each.
 */
#pragma once
// The sources the calculators cite, with the stable addresses their links open.
#include "science/calculator.h"

namespace orvessa::refs {

// The title comes first and the address second. Both are string views, so swapping them would
// still compile and would put the address in the title column.
inline constexpr SourceRef NIST_CONSTANTS{"NIST: fundamental physical constants", "https://physics.nist.gov/cuu/Constants/"};
inline constexpr SourceRef JPL_PARAMETERS{"JPL: astronomical physical parameters", "https://ssd.jpl.nasa.gov/astro_par.html"};
inline constexpr SourceRef DYNAMICS_TEXTBOOK{"Murray and Dermott: Solar System Dynamics (Cambridge University Press)",
                                             "https://doi.org/10.1017/CBO9781139174817"};
inline constexpr SourceRef IAU_NOMINAL{"IAU 2015 nominal solar and planetary constants", "https://arxiv.org/abs/1510.07674"};
inline constexpr SourceRef TRANSIT_REVIEW{"Winn (2010): Transits and Occultations", "https://arxiv.org/abs/1001.2010"};
inline constexpr SourceRef EXOPLANET_ARCHIVE{"NASA Exoplanet Archive", "https://exoplanetarchive.ipac.caltech.edu/"};
inline constexpr SourceRef RELATIVITY_NOTES{"Carroll: Lecture Notes on General Relativity",
                                            "https://arxiv.org/abs/gr-qc/9712019"};
inline constexpr SourceRef USNO_SIDEREAL{"USNO: sidereal time and astronomical time", "https://aa.usno.navy.mil/faq/GAST"};
inline constexpr SourceRef IAU_SOFA{"IAU SOFA: astronomical coordinate conventions", "https://www.iausofa.org/"};
inline constexpr SourceRef HIPPARCOS_FRAMES{"ESA Hipparcos: celestial reference frames",
                                            "https://www.cosmos.esa.int/web/hipparcos/catalogues"};
inline constexpr SourceRef USNO_JULIAN_DATE{"USNO: Julian date conventions", "https://aa.usno.navy.mil/faq/JD_formula"};
// The commas in this title do not split a CSV record, because text columns are written in quotes.
inline constexpr SourceRef AIR_MASS_PAPER{
    "Kasten and Young (1989): Revised optical air mass tables and approximation formula, Applied Optics 28, 4735",
    "https://doi.org/10.1364/AO.28.004735"};
inline constexpr SourceRef NASA_FACT_SHEET{"NASA: orbital periods and planetary facts",
                                           "https://nssdc.gsfc.nasa.gov/planetary/factsheet/"};
inline constexpr SourceRef ANGULAR_SEPARATION_DOC{
    "Astropy: angular separation on a sphere",
    "https://docs.astropy.org/en/stable/api/astropy.coordinates.angular_separation.html"};

// The cosmology tools' sources.
inline constexpr SourceRef DISTANCE_MEASURES{"Hogg (1999): Distance measures in cosmology",
                                             "https://arxiv.org/abs/astro-ph/9905116"};
inline constexpr SourceRef PLANCK_2018{"Planck 2018 results VI: Cosmological parameters",
                                       "https://arxiv.org/abs/1807.06209"};
// Same address as NIST_CONSTANTS; only the capital letter in the title differs, so a change of
// address has to be made in both.
inline constexpr SourceRef NIST_CONSTANTS_COSMOLOGY{"NIST: Fundamental physical constants",
                                                    "https://physics.nist.gov/cuu/Constants/"};
inline constexpr SourceRef NASA_LAMBDA{"NASA LAMBDA: Cosmic microwave background", "https://lambda.gsfc.nasa.gov/"};

}  // namespace orvessa::refs
