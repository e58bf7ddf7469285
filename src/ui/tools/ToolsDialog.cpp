/*
 * Shows the tool list it was given by reference and edits it in place. Selecting a row loads that
 * slot into the fields through ShowSlot, and each user edit writes into tools_ through Current(),
 * which indexes by slot_. The filling_ flag is raised while the dialog sets its own widgets, so
 * the currentRowChanged and toggled signals those changes fire neither write back nor reload. A
 * dragged row moves its tool with MoveTool, and the list is rebuilt on the next event-loop turn.
 * Each showing refills the list and selects the slot ToolSlotOnShow picks.
 */
#include "ui/tools/ToolsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TToolsDialog::TToolsDialog(TToolList& tools, QWidget* parent) : QDialog(parent), tools_(tools) {
  setObjectName("AddToolForm");
  setWindowTitle("Tools");
  setModal(true);

  list_ = new QListWidget(this);
  list_->setObjectName("ToolList");
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  list_->setDefaultDropAction(Qt::MoveAction);
  // Tall enough for five lines: five font heights plus 12 pixels, e.g. 5 × 16 + 12 = 92 pixels for
  // a 16-pixel font.
  list_->setFixedHeight(5 * list_->fontMetrics().height() + 12);
  name_ = new QLineEdit(this);
  name_->setObjectName("ToolName");
  file_ = new QLineEdit(this);
  file_->setObjectName("ToolFile");
  icon_ = new QLabel(this);
  icon_->setFixedSize(32, 32);
  browse_ = new QPushButton("...", this);
  browse_->setObjectName("BrowseButton");
  browse_->setToolTip("Browse for tool...");
  samples_ = new QCheckBox("Launch with the samples path", this);
  lastWav_ = new QCheckBox("Launch with the last rendered WAV", this);
  startup_ = new QCheckBox("Launch at startup", this);
  link_ = new QCheckBox("Link to Tamborix", this);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(browse_);
  auto* form = new QFormLayout;
  form->addRow("Name", name_);
  form->addRow("File location", fileRow);
  auto* top = new QHBoxLayout;
  top->addWidget(list_, 1);
  top->addWidget(icon_, 0, Qt::AlignTop);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(form);
  for (QCheckBox* box : {samples_, lastWav_, startup_, link_}) layout->addWidget(box);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // The clear() in FillList and the setCurrentRow() in ShowSlot fire this signal too. The flag
  // stops ShowSlot from calling itself, and row -1 comes from an emptied list.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!filling_ && row >= 0) ShowSlot(row);
  });
  connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
          [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
            // rowsMoved counts the destination before the moved row is taken out, so a move
            // downwards lands one lower than reported: dragging row 1 below row 3 reports row 4,
            // and the tool ends at index 3.
            const int to = row > start ? row - 1 : row;
            MoveTool(tools_, start, to);
            // The list is still in the middle of the drop: it is refreshed afterwards.
            QTimer::singleShot(0, this, [this, to] {
              FillList();
              ShowSlot(to);
            });
          });
  // textEdited fires only on typing, not on ShowSlot's setText, so this needs no filling_ check.
  // The row's text is set directly, which keeps the selection that FillList would clear. The link
  // box is re-evaluated with LinkFlagOffered because the tool's name just changed.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    Current().name = text.toStdString();
    if (QListWidgetItem* item = list_->item(slot_)) item->setText(text);
    link_->setVisible(LinkFlagOffered(Current()));
  });
  connect(file_, &QLineEdit::textEdited, this, [this](const QString& text) { Current().fileName = text.toStdString(); });
  connect(browse_, &QPushButton::clicked, this, &TToolsDialog::Browse);
  // Each box is paired with the flag it sets; the flag is copied into the lambda because the
  // loop's binding ends with the loop.
  const std::pair<QCheckBox*, int> boxes[] = {{samples_, ToolSamplesPath}, {lastWav_, ToolLastWav},
                                              {startup_, ToolAtStartup}, {link_, ToolLink}};
  for (const auto& [box, flag] : boxes)
    connect(box, &QCheckBox::toggled, this, [this, flag = flag](bool on) { FlagToggled(flag, on); });
  FillList();
}

// The list is rebuilt from tools_ and a slot is selected on every showing, not just at
// construction.
void TToolsDialog::showEvent(QShowEvent* e) {
  FillList();
  ShowSlot(ToolSlotOnShow(tools_));
  QDialog::showEvent(e);
}

// Clears the selection along with the rows; callers follow with ShowSlot.
void TToolsDialog::FillList() {
  filling_ = true;
  list_->clear();
  for (const TToolItem& tool : tools_) list_->addItem(QString::fromStdString(tool.name));
  filling_ = false;
}

void TToolsDialog::ShowSlot(int slot) {
  // Keeps slot_ a valid index for Current(): -1 becomes 0, and anything past the end becomes
  // kToolCount - 1.
  slot_ = std::clamp(slot, 0, kToolCount - 1);
  filling_ = true;
  list_->setCurrentRow(slot_);
  const TToolItem& tool = Current();
  name_->setText(QString::fromStdString(tool.name));
  file_->setText(QString::fromStdString(tool.fileName));
  samples_->setChecked(tool.Has(ToolSamplesPath));
  lastWav_->setChecked(tool.Has(ToolLastWav));
  startup_->setChecked(tool.Has(ToolAtStartup));
  link_->setChecked(tool.Has(ToolLink));
  link_->setVisible(LinkFlagOffered(tool));
  // An empty pixmap when the text names no existing file, so a previous tool's icon does not stay.
  const QFileInfo program(file_->text());
  icon_->setPixmap(program.isFile() ? QFileIconProvider().icon(program).pixmap(32, 32) : QPixmap());
  filling_ = false;
}

void TToolsDialog::FlagToggled(int flag, bool on) {
  // Toggles caused by ShowSlot's setChecked calls are ignored; only the user's clicks change the
  // tool's flags.
  if (!filling_) Current().Set(flag, on);
}

void TToolsDialog::TakeFile(const QString& path) {
  ToolFileChosen(Current(), path.toStdString());
  // ToolFileChosen may have changed the tool's name as well, so the row's text is taken from the
  // tool afterwards, and ShowSlot reloads every field and the icon.
  list_->item(slot_)->setText(QString::fromStdString(Current().name));
  ShowSlot(slot_);
}

void TToolsDialog::Browse() {
  // Programs on this system are executable files of any name.
  QFileDialog dialog(this, "Browse for tool...");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Lists directories for moving around and executable files, without the . and .. entries.
  dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
  const QFileInfo current(file_->text());
  // With a file already set, the dialog opens in its folder with it selected; otherwise it opens
  // wherever QFileDialog starts.
  if (!file_->text().isEmpty()) {
    dialog.setDirectory(current.absolutePath());
    dialog.selectFile(current.fileName());
  }
  // Cancelling or picking nothing leaves the tool as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  TakeFile(dialog.selectedFiles().front());
}
