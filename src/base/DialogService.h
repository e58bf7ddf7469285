#pragma once
#include <optional>
#include <string>
#include <vector>

enum class TDialogButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class TDialogIcon { None, Error, Warning, Information, Confirmation };
enum class TDialogAnswer { Ok, Cancel, Yes, No };

// A file dialog's set-up. The filter reads "Description (*.ext)|*.ext".
struct TFileDialogOptions {
  std::string title;
  std::string filter;
  std::string defaultExtension;
  std::string initialFolder;
  std::string fileName;
  bool overwritePrompt = false;
  bool hideReadOnly = false;
  bool fileMustExist = false;
};

// A folder chooser's set-up: a caption and a line of text above the folder tree.
struct TFolderDialogOptions {
  std::string title;
  std::string text;
  std::string initialFolder;
};

// Modal questions go through here so that tests can answer them and the desktop
// program can show real message boxes.
class TDialogService {
 public:
  virtual ~TDialogService() = default;
  virtual TDialogAnswer Ask(const std::string& text, TDialogButtons buttons, TDialogIcon icon) = 0;
  void ShowError(const std::string& text) { Ask(text, TDialogButtons::Ok, TDialogIcon::Error); }
  // The chosen file, or nothing when the user cancels. Without a display nothing is chosen.
  virtual std::optional<std::string> OpenFileName(const TFileDialogOptions&) { return std::nullopt; }
  virtual std::optional<std::string> SaveFileName(const TFileDialogOptions&) { return std::nullopt; }
  // Several files at once; empty when the user cancels.
  virtual std::vector<std::string> OpenFileNames(const TFileDialogOptions& options) {
    auto one = OpenFileName(options);
    return one ? std::vector<std::string>{*one} : std::vector<std::string>{};
  }
  virtual std::optional<std::string> ChooseFolder(const TFolderDialogOptions&) { return std::nullopt; }
};

// Answers every question the same way; for programs without a display.
class TFixedDialogService : public TDialogService {
 public:
  explicit TFixedDialogService(TDialogAnswer answer) : answer_(answer) {}
  TDialogAnswer Ask(const std::string& text, TDialogButtons, TDialogIcon) override {
    lastText = text;
    return answer_;
  }
  std::string lastText;

 private:
  TDialogAnswer answer_;
};
