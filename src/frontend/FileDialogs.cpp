/*
 * Fills the option records of the MIDI export, WAV render, sample open and collect-samples
 * dialogs; both save dialogs go through one helper that adds the overwrite prompt and a default
 * name.
 */
#include "frontend/FileDialogs.h"

#include <filesystem>

const char kMidiFileFilter[] = "MIDI file (*.mid)|*.mid";
const char kWaveFileFilter[] = "wave file (*.wav)|*.wav";

namespace {

TFileDialogOptions SaveDialog(const char* title, const char* filter, const char* extension,
                              const std::string& fileName) {
  TFileDialogOptions options;
  options.title = title;
  options.filter = filter;
  options.defaultExtension = extension;
  // An empty name becomes "untitled", so a loop never saved still offers a name to edit.
  options.fileName = fileName.empty() ? "untitled" : fileName;
  options.overwritePrompt = true;
  options.hideReadOnly = true;
  return options;
}

}  // namespace

TFileDialogOptions MidiExportDialog(const std::string& fileName) {
  return SaveDialog("Export to MIDI file", kMidiFileFilter, "mid", fileName);
}

TFileDialogOptions RenderWavDialog(const std::string& fileName) {
  return SaveDialog("Render loop to WAV file", kWaveFileFilter, "wav", fileName);
}

TFileDialogOptions SampleOpenDialog(const std::string& locatedSample, const std::string& lastFolder,
                                    const std::string& appFolder) {
  TFileDialogOptions options;
  options.title = "Open wave file(s)";
  options.filter = kWaveFileFilter;
  options.defaultExtension = "wav";
  options.fileMustExist = true;
  options.hideReadOnly = true;
  // A located sample sets only the file name; otherwise the start folder is the last one used or,
  // with none, Samples under the application folder, e.g. /opt/tx gives /opt/tx/Samples.
  if (!locatedSample.empty())
    options.fileName = locatedSample;
  else
    options.initialFolder = !lastFolder.empty() ? lastFolder : (std::filesystem::path(appFolder) / "Samples").string();
  return options;
}

TFolderDialogOptions CollectSamplesDialog(int sampleCount, const std::string& loopFolder) {
  TFolderDialogOptions options;
  options.title = "Collect samples";
  // Five samples give "Copy the 5 samples you used to...".
  options.text = "Copy the " + std::to_string(sampleCount) + " samples you used to...";
  options.initialFolder = loopFolder;
  return options;
}
