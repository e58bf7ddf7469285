#pragma once
// Makes loop files open with this program for the current user, as an installed copy does
// for everyone: a menu entry, the loop file type and its icons under the XDG data home
// ($XDG_DATA_HOME, else ~/.local/share), then the system's tools to refresh the caches and
// make the entry the type's default.
#include <QString>

inline constexpr char kLoopMimeType[] = "application/x-tamborix-loop";
inline constexpr char kDesktopEntryName[] = "tamborix.desktop";

// Does the above for the given program (this one's by default) and returns what it did, one
// line per step. A step that failed says so and why, and the first line says whether the
// association is complete.
QString AssociateLoopFiles(const QString& programPath = QString());
