/*
 * Builds the frameless info popup and fills it for each loop. The constructor lays out the
 * caption, a read-only text browser, a link label and an OK button. ShowInfo converts the title,
 * text and link into these widgets and centres the window. Event filters on the caption and text
 * viewport, and mousePressEvent on the dialog itself, hide it on a click; hiding keeps the widget
 * alive for the next ShowInfo.
 */
#include "ui/loopinfo/LoopInfoViewer.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/loopinfo/RichTextConvert.h"

TLoopInfoViewer::TLoopInfoViewer(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("InfoForm");
  setStyleSheet("#InfoForm { border: 2px outset palette(mid); }");
  caption_ = new QLabel(this);
  caption_->setObjectName("InfoCaption");
  caption_->setStyleSheet("background: #000080; color: white; font-weight: bold; padding: 2px 4px;");
  text_ = new QTextBrowser(this);
  text_->setObjectName("InfoText");
  // Anchors inside the text do not navigate within the browser; only the link label opens URLs.
  text_->setOpenLinks(false);
  link_ = new QLabel(this);
  link_->setObjectName("InfoLink");
  link_->setTextFormat(Qt::RichText);
  // fromUserInput also turns a link typed without a scheme into a URL that can be opened.
  connect(link_, &QLabel::linkActivated, this, [](const QString& link) { QDesktopServices::openUrl(QUrl::fromUserInput(link)); });
  auto* ok = new QPushButton("OK", this);
  connect(ok, &QPushButton::clicked, this, &QWidget::hide);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(caption_);
  layout->addWidget(text_, 1);
  layout->addWidget(link_);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  caption_->installEventFilter(this);
  // Mouse events on a text browser arrive at its viewport, not at the browser itself, so the
  // filter goes there.
  text_->viewport()->installEventFilter(this);
  resize(360, 300);
}

void TLoopInfoViewer::ShowInfo(const TLoopInfo& info) {
  const QString title = QString::fromStdString(ToUtf8(info.title));
  caption_->setText(title);
  setWindowTitle(title.isEmpty() ? QStringLiteral("Loop info") : title);
  RichTextToDocument(info.text, *text_->document());
  const QString link = QString::fromStdString(ToUtf8(info.link));
  // The same escaped string is used as both href and visible text, so the link cannot add markup
  // to the label.
  link_->setText(QString("<a href=\"%1\">%2</a>").arg(link.toHtmlEscaped(), link.toHtmlEscaped()));
  // An empty link hides the label instead of showing an empty anchor.
  link_->setVisible(!link.isEmpty());
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  show();
  raise();
}

bool TLoopInfoViewer::eventFilter(QObject* watched, QEvent* e) {
  // Returns true to consume the release, so the browser or label does not act on it as well.
  if (e->type() == QEvent::MouseButtonRelease && (watched == caption_ || watched == text_->viewport())) {
    hide();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

// Only presses that reach the dialog itself, such as on its frame or margins, arrive here;
// children that handle their own presses do not pass them on.
void TLoopInfoViewer::mousePressEvent(QMouseEvent*) { hide(); }
