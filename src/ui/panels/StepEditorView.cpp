/*
 * Keeps one process-wide step editor factory, set by SetStepEditorFactory; CreateStepEditor
 * returns null while no factory is installed.
 */
#include "ui/panels/StepEditorView.h"

namespace {
TStepEditorFactory& Factory() {
  static TStepEditorFactory factory;
  return factory;
}
}  // namespace

void SetStepEditorFactory(TStepEditorFactory factory) { Factory() = std::move(factory); }

TStepEditorView* CreateStepEditor(TEngine& engine, const TStyle& style, QWidget* owner) {
  return Factory() ? Factory()(engine, style, owner) : nullptr;
}
