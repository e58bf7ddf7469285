/*
 * Asks before deleting the selected channels.
 */
#include "frontend/ChannelCommands.h"

#include "base/DialogService.h"
#include "model/SongModel.h"

bool ConfirmDeleteSelected(TSong& song, TDialogService& dialogs, int rowMenuChannel) {
  // The selection changes even if the user then cancels.
  if (rowMenuChannel >= 0) song.SelectExclusive(rowMenuChannel);
  if (dialogs.Ask("The selected channels are about to be deleted...", TDialogButtons::OkCancel,
                  TDialogIcon::Confirmation) != TDialogAnswer::Ok)
    return false;
  song.DeleteSelected();
  return true;
}
