/*
 * Plans where dropped files go among the channel rows from the row rectangles and the drop point
 * alone, then carries the plan out: inserting channels, adding more past the song's end, loading
 * each file and marking the song modified.
 */
#include "frontend/DropPlan.h"

#include "base/TextUtils.h"
#include "engine/SampleLoader.h"
#include "model/SongModel.h"

TDropPlan PlanDrop(const std::vector<std::string>& files, int x, int y, const std::vector<TDropRow>& rows) {
  TDropPlan plan;
  if (files.empty()) return plan;
  // Only the first file is checked; a loop file there wins and every other file is ignored.
  if (HasExtension(files.front(), ".TXP")) {
    plan.kind = TDropKind::OpenLoop;
    return plan;
  }
  const int count = static_cast<int>(files.size());
  const int rowCount = static_cast<int>(rows.size());
  int hit = -1;
  for (int r = 0; r < rowCount; ++r) {
    const TDropRow& row = rows[static_cast<size_t>(r)];
    if (row.rolledUp && x >= row.right) continue;  // rolled-up rows share a line
    if (row.bottom > y) {
      hit = r;
      break;
    }
  }
  if (hit < 0) {
    plan.kind = TDropKind::Append;
    plan.row = rowCount;
    plan.insertAt = rowCount;
  } else {
    const TDropRow& row = rows[static_cast<size_t>(hit)];
    plan.row = hit;
    // Above the row's button, or left of a rolled-up one, means inserting before it: three files
    // dropped there on row 2 insert three channels at 2 and load into channels 2, 3 and 4.
    if (y < row.top || (row.rolledUp && x < row.left)) {
      plan.kind = TDropKind::Insert;
      plan.insertAt = hit;
      plan.insertCount = count;
    } else {
      plan.kind = TDropKind::Replace;
      plan.pressStepGrid = !row.rolledUp;
      plan.insertAt = hit + 1;
      plan.insertCount = count - 1;
    }
  }
  for (int k = 0; k < count; ++k) plan.channels.push_back(plan.row + k);
  return plan;
}

void DropFiles(TSong& song, TSampleLoader& loader, const std::vector<std::string>& files, int x, int y,
               const std::vector<TDropRow>& rows, const TDropActions& actions) {
  const TDropPlan plan = PlanDrop(files, x, y, rows);
  if (plan.kind == TDropKind::None) return;
  if (plan.kind == TDropKind::OpenLoop) {
    if (actions.openLoop) actions.openLoop(files.front());
    return;
  }
  if (plan.pressStepGrid && actions.pressStepGrid) actions.pressStepGrid(plan.row, x, y);
  for (int n = 0; n < plan.insertCount; ++n) song.InsertChannel(plan.insertAt);
  for (size_t k = 0; k < files.size(); ++k) {
    const int channel = plan.channels[k];
    while (channel >= song.ChannelCount()) song.AddChannel();
    loader.LoadChannelSample(channel, files[k], true, true);
  }
  song.SetModified();
}
