#pragma once
// Where files dropped on the main window go among the channel rows.
#include <functional>
#include <string>
#include <vector>

class TSong;
class TSampleLoader;

// One channel row as the drop target sees it: its name button's rectangle, in the
// coordinates of the drop point, and whether the row is rolled up.
struct TDropRow {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool rolledUp = false;
};

enum class TDropKind { None, OpenLoop, Replace, Insert, Append };

struct TDropPlan {
  TDropKind kind = TDropKind::None;
  int row = 0;                // the replaced row, the row inserted before, or the row count
  bool pressStepGrid = false; // the point also falls on the replaced row's steps
  int insertAt = 0;           // where new channels are inserted
  int insertCount = 0;        // how many
  std::vector<int> channels;  // the channel each file is loaded into
};

// Where dropped files go among the rows: onto a row (replace its sample, further files
// into new channels after it), before a row, or after the last one.
TDropPlan PlanDrop(const std::vector<std::string>& files, int x, int y, const std::vector<TDropRow>& rows);

// What a drop asks of the window.
struct TDropActions {
  std::function<void(const std::string& fileName)> openLoop;  // a dropped loop file
  // A drop on a row's steps acts as a left click there as well.
  std::function<void(int channel, int x, int y)> pressStepGrid;
};

// Dropped files: a loop file opens as a loop, sample files load into channels (PlanDrop).
void DropFiles(TSong& song, TSampleLoader& loader, const std::vector<std::string>& files, int x, int y,
               const std::vector<TDropRow>& rows, const TDropActions& actions);
