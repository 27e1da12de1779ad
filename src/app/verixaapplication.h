#pragma once

#include <QApplication>
#include <exception>

class IMessages;

// The application object with the default error display: an error that no
// handler caught (VerixaError or any std::exception) ends the event handler
// it came from and is shown with its own text in an error box captioned with
// the application title; the program and its windows go on.
class TVerixaApplication : public QApplication {
    Q_OBJECT
public:
    TVerixaApplication(int& argc, char** argv);
    ~TVerixaApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
};

// The default error display, usable from any command wrapper.
namespace DefaultErrorDisplay {
// Where the errors are shown; nullptr restores the desktop's message box.
void SetMessages(IMessages* messages);
IMessages& Messages();
// Shows the error's own text.
void Show(const std::exception& error);
void ShowText(const QString& text);
}
