#pragma once
// Channel commands of the main window that ask the user first.
class TSong;
class TDialogService;

// "&Delete selected": the row menu's channel (if any) becomes the only selected one, the
// user confirms, and the selected channels go, keeping four. True when the user agreed.
bool ConfirmDeleteSelected(TSong& song, TDialogService& dialogs, int rowMenuChannel = -1);
