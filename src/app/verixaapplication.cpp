/*
 * Catches exceptions that escape an event handler and shows them through a replaceable message
 * sink. Event delivery passes through notify, which hands the error to DefaultErrorDisplay; that
 * uses the sink last set, or desktop boxes.
 */
#include "verixaapplication.h"

#include "programversion.h"
#include "qtuiservices.h"

#include "base/verixaerror.h"

namespace DefaultErrorDisplay {

namespace {
IMessages* current = nullptr;
}

void SetMessages(IMessages* messages)
{
    // Not owned: it must outlive its use here or be reset with nullptr.
    current = messages;
}

IMessages& Messages()
{
    static TQtMessages desktop;
    return current ? *current : desktop;
}

void ShowText(const QString& text)
{
    Messages().ShowError(ApplicationTitle, text);
}

void Show(const std::exception& error)
{
    if (auto* verixa = dynamic_cast<const VerixaError*>(&error))
        ShowText(verixa->Message());
    else
        ShowText(QString::fromUtf8(error.what()));
}

}

TVerixaApplication::TVerixaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(ApplicationTitle);
}

TVerixaApplication::~TVerixaApplication() = default;

bool TVerixaApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        DefaultErrorDisplay::Show(error);
    } catch (...) {
        DefaultErrorDisplay::ShowText(QStringLiteral("Erro desconhecido"));
    }
    // After an error the event counts as handled, so the event loop goes on.
    return true;
}
