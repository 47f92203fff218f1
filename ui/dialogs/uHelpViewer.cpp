/*
 * Shows the HTML guide in a top-level window with its own history. The constructor loads the guide
 * and wires a Back button to the browser's backward history. FollowLink decides for each clicked
 * link whether it opens in the browser or goes to the desktop.
 */
#include "ui/dialogs/uHelpViewer.h"

#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/uDialogs.h"

TfrmHelp::TfrmHelp(const QString& guidePath, QWidget* parent) : QWidget(parent, Qt::Window), guidePath_(guidePath)
{
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(760, 600);
    auto* column = new QVBoxLayout(this);
    txtGuide = new QTextBrowser(this);
    txtGuide->setObjectName(QStringLiteral("txtGuide"));
    // Links are followed here, so that only a page of this guide opens in
    // the window and anything else goes to the desktop.
    txtGuide->setOpenLinks(false);
    connect(txtGuide, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { FollowLink(link); });
    // Loading the page here also sets documentTitle, which the window title below depends on.
    txtGuide->setSource(QUrl::fromLocalFile(guidePath));
    column->addWidget(txtGuide, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* back = buttons->addButton(QStringLiteral("&Back"), QDialogButtonBox::ActionRole);
    back->setObjectName(QStringLiteral("btnBack"));
    // Starts disabled; backwardAvailable enables it once a followed link has put a page into the
    // history.
    back->setEnabled(false);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    connect(txtGuide, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(back, &QPushButton::clicked, txtGuide, &QTextBrowser::backward);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    column->addWidget(buttons);
    // Escape closes it, as it closes a dialog.
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);

    const QString title = txtGuide->documentTitle();
    // Falls back to a fixed title when the guide page has no title of its own.
    setWindowTitle(title.isEmpty() ? QStringLiteral("Tessarel Help") : title);
}

void TfrmHelp::FollowLink(const QUrl& link)
{
    // Relative links such as "#usage" or "other.html" resolve against the page shown, which makes
    // them local file URLs; a web link stays remote and is handed to the desktop with no failure
    // callback.
    const QUrl target = txtGuide->source().resolved(link);
    if (target.isLocalFile())
        txtGuide->setSource(target);
    else
        Dialogs().OpenDocument(target, {});
}
