#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The small borderless progress window of long commands: a band reading
// "Aguarde..." over the current message. One instance, owned by the main
// window, created on first use and only hidden and shown again after that.
class TfrmStatus : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStatus(QWidget* owner);

    QLabel* lbl1;       // "Aguarde...", blue on silver
    QLabel* lblStatus;  // the message, bold blue Tahoma, vertically centred
    // "Cancelar", beside the message while the command can be cancelled.
    QPushButton* btnCancelar;

    void SetCancellable(bool cancellable);

signals:
    void CancelRequested();

public:
    // Centred on the owner window (on the screen when it has none).
    void CenterOnOwner();
};
