#include "ui/workbench_keys.h"

#include <string>

#include "base/text.h"
#include "science/workbench_edit.h"
#include "ui/panel_input.h"

namespace orvessa {

namespace {

// The scrolled list of the open tab; none on the tabs without one.
size_t* scrolled_list(ScienceWorkbench& wb) {
  switch (wb.tab) {
    case WorkbenchTab::Object: return &wb.object_rows_scroll;
    case WorkbenchTab::Catalogue: return &wb.catalogue_scroll;
    case WorkbenchTab::Reference: return &wb.reference_scroll;
    default: return nullptr;
  }
}

}  // namespace

void workbench_key(Sim& sim, uint32_t key) {
  ScienceWorkbench& wb = sim.workbench;
  switch (key) {
    case KEY_ESCAPE: sim.workbench_open = false; return;
    case KEY_BACKSPACE: edit_workbench_field(wb, "", true); return;
    case KEY_ENTER: workbench_enter(wb); return;
    case KEY_UP:
      // The window keeps the lower end in range when it draws.
      if (size_t* first = scrolled_list(wb); first && *first > 0) --*first;
      return;
    case KEY_DOWN:
      if (size_t* first = scrolled_list(wb)) ++*first;
      return;
    default: break;
  }
  // A surrogate half is no character; it would leave invalid UTF-8 behind.
  if (key > 0x10FFFF || (key >= 0xD800 && key <= 0xDFFF) || is_control_char(key)) return;
  std::string text;
  utf8_append(text, key);
  edit_workbench_field(wb, text, false);
}

void workbench_paste(Sim& sim, std::string_view text) { edit_workbench_field(sim.workbench, text, false); }

}  // namespace orvessa
