/*
 * Builds the menu tree and runs it without end. main_loop refreshes the save names and runs the
 * bar; the bar's handlers open pull-downs, whose handlers are commands or further menus. Each menu
 * is given the address of its current item, which lives in menu_words or is a net's own setting,
 * so choosing in a setting menu changes the net directly. Items, hot letters and handlers are
 * parallel arrays: an entry added to one needs its partner at the same index in the others.
 */
#include "shell/main_menu.h"

#include "bep/bep_commands.h"
#include "bep/bep_dialog.h"
#include "bep/bep_session.h"
#include "bep/bep_workspace.h"
#include "core/app_state.h"
#include "kohonen/koh_commands.h"
#include "kohonen/koh_dialogs.h"
#include "kohonen/koh_session.h"
#include "kohonen/koh_workspace.h"
#include "shell/lifecycle.h"
#include "shell/load_commands.h"
#include "shell/oper_sys.h"
#include "shell/save_commands.h"
#include "shell/standard_rnhb.h"
#include "shell/status_line.h"
#include "tui/menus.h"
#include "tui/notices.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {
// Key lists end with 0, so this one names no key.
const uint16_t kNoExit[] = {0};
const uint16_t kEscEnter[] = {key::Esc, key::Enter, 0};

// The column of the current bar item: pull-downs and their sub-menus hang
// from it.
const int16_t kBarColumns[] = {5, 14, 22, 34};

// bar_item indexes kBarColumns and must stay within 0..3; with Kohonen current it is 2 and the
// menus hang from column 22.
int bar_col() { return kBarColumns[menu_words.bar_item]; }

// Fixes what the pull-downs share, such as the palette, the frame and Esc as the way out, so a
// caller gives only place, content and exit keys. Handlers run with the menu still open unless the
// last argument says otherwise.
uint16_t run_pull(int col, int row, int16_t* current, const char* title, const char* const* items,
                  const int16_t* hot, const MenuHandler* handlers, const uint16_t* exit_keys,
                  MenuChoice run_after_close = kRunInMenu) {
  return static_cast<uint16_t>(pull_menu(col, row, current, Attr_Normal, Attr_Select, Attr_Current,
                                         Attr_HotKey, kMenuInteractive, run_after_close, kEscEnds,
                                         kMenuSingleFrame, title, items, hot, handlers, exit_keys));
}

// Gives quit_program, which returns void, the uint16_t signature that the handler tables hold.
[[noreturn]] uint16_t quit_command() { quit_program(); }
}  // namespace

uint16_t run_main_bar() {
  static const char* const items[] = {"File", "BEP", "Kohonen", "BAM", nullptr};
  // Each number is the offset of the hot letter in its item: BAM uses the A at 1, since BEP has
  // the B.
  static const int16_t hot[] = {0, 0, 0, 1};
  static const MenuHandler handlers[] = {file_menu, bep_menu, koh_menu, bam_menu};
  return static_cast<uint16_t>(bar_menu(0, 0, 79, &menu_words.bar_item, Attr_Normal, Attr_Select, Attr_HotKey,
                                        Attr_Current, kMenuInteractive, kRunInMenu, kEscEnds, kMenuNoFrame,
                                        kAutoOpen, items, hot, kBarColumns, handlers, kNoExit));
}

void main_loop() {
  for (;;) {
    // Done before each run of the bar, so that a net loaded or reset meanwhile shows in the status
    // line and in the names proposed for saving.
    sync_save_names();
    Last_Key = run_main_bar();
  }
}

uint16_t file_menu() {
  static const char* const items[] = {"Load Net", "Save Net", "Load DBF", "Oper Sys", "Quit", nullptr};
  // Load DBF uses the D at offset 5, since Load Net has the L.
  static const int16_t hot[] = {0, 0, 5, 0, 0};
  static const MenuHandler handlers[] = {load_net_command, model_to_save_menu, load_dbf_command, dos_shell,
                                         quit_command};
  return run_pull(bar_col(), 2, &menu_words.file_item, " File ", items, hot, handlers, kNoExit);
}

uint16_t bep_menu() {
  static const char* const items[] = {"Parameters",     "Randomize All", "Normalize All", "Auto Layer Norm",
                                      "Do BEP",         "Sigmoid Range", "Alphabet ID's", "Number ID's",
                                      "Standard: RNhB", nullptr};
  // A, N and S are taken by earlier items, so Alphabet ID's uses its h, Number ID's its u and
  // Standard its d.
  static const int16_t hot[] = {0, 0, 0, 0, 3, 0, 3, 1, 4};
  static const MenuHandler handlers[] = {bep_parameters,       bep_randomize_all, bep_normalize_all,
                                         auto_layer_norm_menu, bep_workspace,     sigmoid_range_menu,
                                         bep_ids_alpha,        bep_ids_numbers,   bep_standard};
  return run_pull(bar_col(), 2, &menu_words.bep_item, " BEP Model ", items, hot, handlers, kNoExit);
}

uint16_t koh_menu() {
  static const char* const items[] = {"Parameters", "Randomize All", "Normalize All", "Auto PE Norm",
                                      "Do Kohonen", "Neighborhood",  nullptr};
  // Neighborhood uses the h at offset 8, since Normalize All has the N.
  static const int16_t hot[] = {0, 0, 0, 0, 3, 8};
  static const MenuHandler handlers[] = {koh_parameters,    koh_randomize_all, koh_normalize_all,
                                         auto_pe_norm_menu, koh_workspace,     koh_neighborhood};
  return run_pull(bar_col(), 2, &menu_words.koh_item, " Kohonen Model ", items, hot, handlers, kNoExit);
}

uint16_t bam_menu() {
  static const char* const items[] = {" Next Version ", nullptr};
  static const int16_t hot[] = {1};
  static const MenuHandler handlers[] = {bam_notice};
  return run_pull(bar_col(), 2, &menu_words.bam_item, "", items, hot, handlers, kNoExit);
}

uint16_t model_to_save_menu() {
  static const char* const items[] = {"BEP", "Kohonen", nullptr};
  static const int16_t hot[] = {0, 0};
  static const MenuHandler handlers[] = {save_bep_command, save_koh_command};
  // Proposes the model of the current net. This works because the items stand in the order of
  // app.paradigm, 0 for BEP and 1 for Kohonen.
  menu_words.save_item = app.paradigm;
  // The save command runs once this menu has closed, unlike the handlers of the other pull-downs.
  return run_pull(bar_col() + 15, 3, &menu_words.save_item, "[ Model to Save]", items, hot, handlers, kNoExit,
                  kRunAfterClose);
}

// The handler for menus in which choosing is all there is to do: its only effect is to answer Esc,
// the key that ends these menus.
uint16_t close_picker() { return key::Esc; }

uint16_t sigmoid_range_menu() {
  // The index of the item is the value kept in sig_range: 0 for 0.0 to 1.0, 1 for -1.0 to 1.0, 2
  // for -0.5 to 0.5. Reordering the items would change what the stored numbers mean.
  static const char* const items[] = {" 0.0 to 1.0", "-1.0 to 1.0", "-0.5 to 0.5", nullptr};
  static const int16_t hot[] = {1, 1, 3};
  static const MenuHandler handlers[] = {close_picker, close_picker, close_picker};
  // With BEP current on the bar the column is 14 + 19 = 33, to the right of the parent's left
  // edge.
  return run_pull(bar_col() + 19, 7, &bep_net.sig_range, " Sigmoid Range ", items, hot, handlers, kEscEnter);
}

namespace {
// Shared by both normalisation menus. No is item 0 and Yes item 1, so the index serves directly as
// the switch.
const char* const kNoYes[] = {" No ", " Yes ", nullptr};
const int16_t kNoYesHot[] = {1, 1};
const MenuHandler kNoYesHandlers[] = {close_picker, close_picker};
}  // namespace

uint16_t auto_layer_norm_menu() {
  return run_pull(bar_col() + 19, 5, &bep_net.auto_norm, " Automatic Layer Normalization ", kNoYes, kNoYesHot,
                  kNoYesHandlers, kEscEnter);
}

uint16_t auto_pe_norm_menu() {
  return run_pull(bar_col() + 21, 5, &koh_net.auto_pe_norm, " Automatic PE Normalization ", kNoYes, kNoYesHot,
                  kNoYesHandlers, kEscEnter);
}

uint16_t bam_notice() {
  static const char* const lines[] = {"*                                                      *",
                                      "  Bidirectional Associative Memory neural net modeling  ",
                                      "  will be available in the next version of Brevilon.    ",
                                      "*                                                      *", nullptr};
  open_centred_win(pick_attr(0x0F, 15, 6), 1, "[ Next Version ]", lines);
  wait_key_available();
  close_win(1);
  // Answers with whatever Last_Key holds after the wait, not with a fixed 0 as the load commands
  // do.
  return Last_Key;
}
