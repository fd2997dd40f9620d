#pragma once
// A test hook of the window program: `ipcamfinder --script FILE` runs the commands of FILE on
// the shown window, as a user would, answers every dialog that opens (OK, Yes, the account's
// defaults, the export's file name), prints what it is asked to on standard output and ends
// the program: exit code 0 when every command did what it should, 1 otherwise. Used by the
// lab tests, the screenshot script and the load measurement.
//
// Commands, one a line ("#" starts a comment):
//   wait-rows N [SECONDS]        until the list has at least N rows (default 10 s)
//   wait-ip MAC IP [SECONDS]     until the device with that MAC is listed with that address
//   select MAC [SECONDS]         selects the device's row, once it is listed (default 10 s)
//   text NAME VALUE              types VALUE into the field NAME (an address field too)
//   mode TAG                     chooses the address mode 0 (PPPoE), 1 (dynamic) or 2 (fixed)
//   dns fix|auto                 clicks the DNS-mode button
//   click NAME                   clicks the button NAME
//   export PATH                  clicks Export and saves the list as PATH
//   lang CODE                    chooses the language CODE
//   tab INDEX                    shows the details tab INDEX (0 or 1)
//   sort COLUMN                  clicks the header of column COLUMN (0 to 3)
//   print NAME...                prints "NAME=text" of each control (frmMain: the title)
//   print-rows                   prints every row: caption, name, IP, port, MAC (tab-separated)
//   filter [TEXT]                types TEXT into the filter box (none: empties it)
//   print-view                   prints the rows the view shows: "view", caption, name, IP, port,
//                                MAC and the marks ("unreachable", "clash", comma-separated)
//   tooltip MAC                  prints "tooltip: " and the row's tooltip, lines joined by " | "
//   menu ACTION                  runs the context menu's copy-ip, copy-url, copy-row or open on
//                                the selected row
//   print-clipboard              prints "clipboard=" and the clipboard's text
//   wait-status [SECONDS]        until the status line's follow-up has ended (default 10 s);
//                                prints "status: " and its text
//   diagnostics                  opens the diagnostics; each line is printed as "diagnostics: ..."
//   expect NAME TEXT             fails unless the control shows TEXT
//   grab PATH                    saves a picture of the window
//   measure SECONDS              prints the longest stall of the event loop over that time,
//                                the rows listed and the memory in use
//   upgrade FILE system|web [PNG] clicks Upgrade for the selected device: the account dialog
//                                gets the defaults, the upgrade dialog FILE and the kind, then
//                                its Upgrade button; with PNG a picture of the dialog is saved
//                                while it sends. Waits until the dialog closes (a failure closes
//                                it too) and prints "upgrade: success|failure|..." with the
//                                event loop's longest stall meanwhile; fails unless a success
//   sleep MS
//   quit

class QString;

namespace ipcam {

class TfrmMain;

// Starts the script once the event loop runs; it ends the program when done.
void StartWindowScript(TfrmMain& window, const QString& path);

} // namespace ipcam
