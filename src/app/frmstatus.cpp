/*
 * Builds the small frameless window that shows progress text above the other windows, offers a
 * cancel button on request and is placed over its owner.
 */
#include "frmstatus.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmStatus::TfrmStatus(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmStatus"));
    setFixedSize(439, 55);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    lbl1 = new QLabel(QStringLiteral("Aguarde..."), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    // A label paints no background by default, so without this the grey band colour would not
    // show.
    lbl1->setAutoFillBackground(true);
    QPalette band = lbl1->palette();
    band.setColor(QPalette::Window, QColor(192, 192, 192));
    band.setColor(QPalette::WindowText, Qt::blue);
    lbl1->setPalette(band);
    lbl1->setFixedHeight(17);
    lbl1->setContentsMargins(4, 0, 4, 0);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    lblStatus->setFont(font);
    QPalette text = lblStatus->palette();
    text.setColor(QPalette::WindowText, Qt::blue);
    lblStatus->setPalette(text);
    lblStatus->setAlignment(Qt::AlignCenter);

    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Clicking or tabbing never moves the keyboard focus here.
    btnCancelar->setFocusPolicy(Qt::NoFocus);
    btnCancelar->hide();
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmStatus::CancelRequested);

    // The band takes 17 of the 55 pixels, leaving 38 for the text and button.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(lbl1);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 6, 0);
    line->addWidget(lblStatus, 1);
    line->addWidget(btnCancelar);
    layout->addLayout(line, 1);
}

// The layout gives a hidden button no room, so the status text then spans the whole row.
void TfrmStatus::SetCancellable(bool cancellable)
{
    btnCancelar->setVisible(cancellable);
}

// Falls back to the primary screen when the owner is missing or hidden; with neither, the window
// stays where it is.
void TfrmStatus::CenterOnOwner()
{
    QRect area;
    if (QWidget* owner = parentWidget(); owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // For a 1000x600 frame at (0, 0) the centre is (499, 299), less (219, 27) gives (280, 272).
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}
