#pragma once
// The set-ups of the program's file and folder dialogs other than the loop's own
// open and save dialogs (those belong to TLoopDocument).
#include <string>

#include "base/DialogService.h"

extern const char kMidiFileFilter[];  // "MIDI file (*.mid)|*.mid"
extern const char kWaveFileFilter[];  // "wave file (*.wav)|*.wav"

// "Export &MIDI...": fileName is the loop's name with ".mid", "untitled" at first.
TFileDialogOptions MidiExportDialog(const std::string& fileName);
// "Render &WAV...": fileName is the loop's name with ".wav", "untitled" at first.
TFileDialogOptions RenderWavDialog(const std::string& fileName);
// The channel's sample open dialog. It starts at the channel's located sample file when
// it has one, else in the folder last used, else in Samples/ of the application folder.
TFileDialogOptions SampleOpenDialog(const std::string& locatedSample, const std::string& lastFolder,
                                    const std::string& appFolder);
// "&Collect Samples...": the folder chooser starts in the loop's folder.
TFolderDialogOptions CollectSamplesDialog(int sampleCount, const std::string& loopFolder);
