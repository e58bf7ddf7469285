/*
 * Builds a modal About dialog from a title picture, a rich-text body with the version, licence and
 * a credits table, and an OK button. The static Show creates the dialog on the stack and refuses
 * to open a second one while gShowing is set. Each showEvent places the window just past the right
 * screen edge and animates its position to the centre that RestingPlace computes.
 */
#include "ui/dialogs/AboutWindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtGlobal>

#include "frontend/LibraryCredits.h"

namespace {

constexpr int kSlideMs = 450;
constexpr int kPictureWidth = 400;

const char kLicence[] =
    "Copyright \u00A9 2026 the Tamborix developers. The licence terms are those that came with "
    "your copy; the program comes with no warranty of any kind.";

// Every field is HTML-escaped before it goes into the row, so credit texts cannot add markup.
QString CreditRow(const TLibraryCredit& c) {
  return QString("<tr><td><b>%1</b>&nbsp;%2</td><td>%3</td><td><i>%4</i></td></tr>")
      .arg(QString::fromStdString(c.name).toHtmlEscaped(), QString::fromStdString(c.version).toHtmlEscaped(),
           QString::fromStdString(c.use).toHtmlEscaped(), QString::fromStdString(c.licence).toHtmlEscaped());
}

QString CreditRows() {
  // Qt's row comes first and reports the runtime version from qVersion.
  QString rows = CreditRow({"Qt", qVersion(), "GNU LGPL 3, by The Qt Company and contributors", "windows and drawing"});
  for (const TLibraryCredit& c : LibraryCredits()) rows += CreditRow(c);
  return rows;
}

// Set only while Show's exec runs, and points at that stack window.
TAboutWindow* gShowing = nullptr;

}  // namespace

TAboutWindow::TAboutWindow(const QString& appFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("AboutForm");
  setWindowTitle("About Tamborix");
  setModal(true);
  header_ = new QLabel(this);
  header_->setObjectName("TitlePicture");
  header_->setAlignment(Qt::AlignCenter);
  // A missing or unreadable Title.JPG in the program folder falls back to a text heading.
  const QPixmap picture(QDir(appFolder).filePath("Title.JPG"));
  if (!picture.isNull())
    header_->setPixmap(picture.scaledToWidth(kPictureWidth, Qt::SmoothTransformation));
  else
    header_->setText("<h1>Tamborix</h1>");
  body_ = new QLabel(this);
  body_->setObjectName("AboutText");
  body_->setWordWrap(true);
  body_->setTextFormat(Qt::RichText);
  body_->setFixedWidth(kPictureWidth + 80);
  body_->setText(QString("<p style='font-size:large'><b>Tamborix %1</b> &mdash; a pattern drum machine</p>"
                         "<p>%2</p><p>Built with:</p><table cellspacing='4'>%3</table>")
                     .arg(TAMBORIX_VERSION_TEXT, QString(kLicence).toHtmlEscaped(), CreditRows()));
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OkButton");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* column = new QVBoxLayout(this);
  column->addWidget(header_, 0, Qt::AlignHCenter);
  column->addWidget(body_);
  column->addWidget(ok, 0, Qt::AlignHCenter);
  // The dialog takes the layout's size and cannot be resized by the user.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  slide_ = new QPropertyAnimation(this, "pos", this);
  slide_->setDuration(kSlideMs);
  slide_->setEasingCurve(QEasingCurve::OutCubic);
}

QString TAboutWindow::Text() const { return body_->text(); }

QPoint TAboutWindow::RestingPlace() const {
  // Falls back to the primary screen while the window is on no screen yet.
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen->availableGeometry();
  const QSize size = frameGeometry().size();
  return {area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2};
}

void TAboutWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // It starts just beyond the right edge and slides in to the middle of the screen.
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QPoint rest = RestingPlace();
  move(screen->geometry().right() + 1, rest.y());
  // Stopping first lets a repeated show restart the slide from the new start point.
  slide_->stop();
  slide_->setStartValue(pos());
  slide_->setEndValue(rest);
  slide_->start();
}

void TAboutWindow::Show(QWidget* parent, const QString& appFolder) {
  if (gShowing) return;
  TAboutWindow window(appFolder, parent);
  gShowing = &window;
  // The size is settled before exec, so RestingPlace works from the laid-out size.
  window.adjustSize();
  window.exec();
  gShowing = nullptr;
}
