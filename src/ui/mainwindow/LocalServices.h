#pragma once
// Qt sides of the engine's host link and dialog service for the main window.
#include <QEvent>
#include <QPointer>
#include <QObject>

#include "base/DialogService.h"
#include "base/HostLink.h"

// A message of the engine as a Qt event of the same type number.
class TPostedMessageEvent : public QEvent {
 public:
  TPostedMessageEvent(int message, intptr_t param) : QEvent(static_cast<QEvent::Type>(message)), param_(param) {}
  intptr_t Param() const { return param_; }

 private:
  intptr_t param_;
};

class TWindowHostLink : public THostLink {
 public:
  void SetTarget(QObject* target) { target_ = target; }
  void PostMessage(int message, intptr_t param) override;
  void RunOnUiThread(const std::function<void()>& work) override;
  void PostToUiThread(std::function<void()> work) override;

 private:
  QPointer<QObject> target_;
};

class TMessageBoxDialogs : public TDialogService {
 public:
  TDialogAnswer Ask(const std::string& text, TDialogButtons buttons, TDialogIcon icon) override;
  std::optional<std::string> OpenFileName(const TFileDialogOptions& options) override;
  std::optional<std::string> SaveFileName(const TFileDialogOptions& options) override;
};
