#pragma once
// The Tools menu: one item per named slot after the menu's separator, the tools dialog,
// launching (with the samples folder and the last rendered WAV as arguments), the tools
// launched at start-up and the companion sample editor's link.
#include <QPointer>
#include <memory>
#include <vector>

#include "frontend/ToolRules.h"
#include "ui/panels/SideWindows.h"

class QAction;
class QMenu;
class TCompanionLink;

class TToolsMenu final : public TToolsFeature {
  Q_OBJECT
 public:
  // Loads the five slots, launches those marked "Launch at startup" and fills the menu.
  TToolsMenu(const TSideWindowHost& host, QMenu* toolsMenu);
  // Takes its items out of the menu.
  ~TToolsMenu() override;
  static std::unique_ptr<TToolsFeature> Make(const TSideWindowHost& host, QMenu* toolsMenu);

  void Configure() override;
  void SaveSettings() override;
  void CompanionOpened() override;

  void Launch(int slot);
  void RebuildMenu();
  void RemoveItems();
  TToolList& Tools() { return tools_; }
  bool CompanionListening() const;
  // A file sent back by the companion: the working channel's new sample.
  void ReceiveSample(const QString& fileName);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  TSideWindowHost host_;
  QPointer<QMenu> menu_;
  QPointer<QAction> separator_;
  std::vector<QPointer<QAction>> items_;  // they go with the menu when it goes first
  TToolList tools_;
  TCompanionLink* link_ = nullptr;
};
