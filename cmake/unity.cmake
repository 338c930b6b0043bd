# Unity builds: the sources of one folder are compiled as one unit, so the
# standard, formatting, JSON and test-framework headers they all include are
# parsed and instantiated once per folder instead of once per file. That was
# most of the build's time, and worse in the sanitizer build.
#
# A folder's files then share one scope: a file-local name two of them define
# is an error, and a file that includes the X11 headers would pass their
# macros (None, Status, Bool, ...) on to its neighbours. Such files keep a unit
# of their own: list them in ORV_UNITY_ALONE (paths from the top folder).
# Sources outside `base` (generated files, the fuzz harnesses) keep theirs too.
# -DORV_UNITY=OFF compiles every file alone, as before.
option(ORV_UNITY "Compile the sources of each folder as one unit" ON)

set(ORV_UNITY_ALONE
    # X11 headers
    src/app/key_text_watch.cpp
    src/app/native_window.cpp
    src/platform/display_loss.cpp
    tests/app/display_loss_gpu_test.cpp
    tests/app/program_gpu_test.cpp
    tests/app/shell_gpu_test.cpp
    tests/render/gpu_smoke_gpu_test.cpp
    # file-local names another file of the folder also defines
    tests/render/body_setup_gpu_test.cpp
    tests/render/sky_worker_gpu_test.cpp
    tests/render/still_picture_gpu_test.cpp
    tests/render/still_picture_test.cpp
    tests/settings/settings_writer_test.cpp
    tests/ui/search_window_test.cpp
    src/data/star_catalogue.cpp
    src/platform/folder.cpp
    src/render/sky_refresh.cpp
    src/render/sky_worker.cpp
    src/astro/terrain.cpp
    src/astro/solar_system.cpp
    src/astro/procedural_system.cpp
    src/astro/orbit.cpp
    src/data/pack_staging.cpp
    src/platform/file_copy.cpp
    src/platform/files.cpp
    src/render/texture_file.cpp
    src/render/shader_warmup.cpp
    src/render/renderer.cpp
    src/render/render_frame.cpp
    src/render/planet_maps.cpp
    src/render/gpu/device.cpp
    src/science/workbench_edit.cpp
    src/science/relativity_tools.cpp
    src/science/reference_records_table.cpp
    src/science/orbit_tools.cpp
    src/science/observing.cpp
    src/science/light_tools.cpp
    src/science/cosmology_tools_table.cpp
    src/science/cosmology_tools.cpp
    src/science/cosmology_model.cpp
    src/sim/search_stars.cpp
    src/sim/search_query.cpp
    src/sim/scene_assembly.cpp
    src/sim/flight.cpp
    src/ui/workspace_window.cpp
    src/ui/widgets.cpp
    src/ui/spectrum_view.cpp
    src/ui/settings_menu.cpp
    src/ui/scene_labels.cpp
    tests/astro/star_streamer_test.cpp
    tests/astro/star_meter_test.cpp
    tests/astro/solar_system_test.cpp
    tests/astro/procedural_system_test.cpp
    tests/data/star_catalogue_test.cpp
    tests/data/pack_staging_test.cpp
    tests/data/exoplanets_test.cpp
    tests/platform/files_test.cpp
    tests/render/sky_gpu_test.cpp
    tests/render/renderer_gpu_test.cpp
    tests/render/hud_gpu_test.cpp
    tests/render/body_view_gpu_test.cpp
    tests/render/body_shading_gpu_test.cpp
    tests/render/body_probe_gpu_test.cpp
    tests/render/bloom_gpu_test.cpp
    tests/sim/ui_actions_test.cpp
    tests/sim/tours_test.cpp
    tests/sim/targets_test.cpp
    tests/sim/search_query_test.cpp
    tests/sim/science_snapshot_test.cpp
    tests/sim/scene_assembly_test.cpp
    tests/sim/orbit_lines_test.cpp
    tests/sim/object_info_test.cpp
    tests/sim/flight_test.cpp
    tests/sim/exposure_meter_test.cpp
    tests/sim/commands_test.cpp
    tests/sim/bookmarks_test.cpp
    tests/sim/autopilot_test.cpp
    tests/ui/workspace_window_test.cpp
    tests/ui/workbench_keys_test.cpp
    tests/ui/widgets_test.cpp
    tests/ui/ui_pass_test.cpp
    tests/ui/scene_labels_test.cpp
    tests/ui/draw_list_test.cpp)

function(orv_unity_by_folder target base)
  if(NOT ORV_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    cmake_path(IS_PREFIX base "${source}" NORMALIZE inside)
    file(RELATIVE_PATH from_top ${CMAKE_SOURCE_DIR} "${source}")
    if(NOT inside OR from_top IN_LIST ORV_UNITY_ALONE)
      continue()
    endif()
    cmake_path(GET from_top PARENT_PATH folder)
    set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${folder}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
