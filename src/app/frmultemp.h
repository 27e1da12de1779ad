#pragma once

#include "db/configpassword.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <functional>
#include <memory>

class IMessages;
class IFileDialogs;
class TBDUtils;
class TDM;
class QDataWidgetMapper;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class QToolButton;
class QWidget;

// The rows of the company registry's table EMPRESAS, read with the window's
// own statement; changes stay in the model until submitted.
class TEmpresasQuery : public QSqlTableModel {
    Q_OBJECT
public:
    TEmpresasQuery(QObject* parent, const QSqlDatabase& db);

protected:
    QString selectStatement() const override;
};

// The company chooser: lists the companies of the registry, connects the
// back-office database of the chosen one, and on a password-locked page adds,
// alters and deletes companies.
//
// Run modally by start-up when the registry exists. It returns (Accepted)
// only after DM's IbConexaoNFe has been connected; its cancel command ends the
// program at once through EndProgram.
class TFrMultEmp : public QDialog {
    Q_OBJECT
public:
    struct Services {
        TDM* dm = nullptr;                     // whose IbConexaoNFe is connected; DM when null
        IMessages* messages = nullptr;         // the chooser's message boxes; required
        IFileDialogs* fileDialogs = nullptr;   // the browse buttons; required
        // Ends the program at once with the exit code; by default an immediate
        // process exit that closes nothing in order.
        std::function<void(int)> endProgram;
        // The application's error display; by default DefaultErrorDisplay.
        std::function<void(const QString&)> showError;
        QString registryPath;                  // default "C:\Program Files\BRUMO\multiemp.db"
        QString passwordSettings;              // default TConfigPassword::DefaultSettingsFile()
    };

    explicit TFrMultEmp(Services services, QWidget* parent = nullptr);
    // The desktop's file dialogs, the registry at its fixed path.
    TFrMultEmp(TDM& dm, IMessages& messages, QWidget* parent = nullptr);
    ~TFrMultEmp() override;

    // Runs the window modally: QDialog::Accepted once the back-office database
    // is connected (the cancel command does not return).
    int ShowModal() { return exec(); }

    // Handlers.
    void FormShow();
    void BTConectarClick();
    void BTCancelarMEmpClick();
    void Button2Click();
    void Button6Click();
    void Edit3KeyDown(int key);
    void Button3Click();
    void Button4Click();
    void Button7Click();
    void Button8Click();
    void Button5Click();
    void sSpeedButton4Click();
    void sSpeedButton1Click();
    // True when the key was taken by the window.
    bool FormKeyDown(int key);

    // Whether the back-office database was connected by this window.
    bool Connected() const { return connected_; }
    TEmpresasQuery* ZQueryEmpresas() const { return ZQueryEmpresas_; }
    TBDUtils* BDUtils() const { return bdUtils_.get(); }

    // Components, named as on the window.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TSConexao = nullptr;
    QWidget* TSConfigurar = nullptr;
    QTableView* DBGrid1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* BTCancelarMEmp = nullptr;
    QPushButton* BTConectar = nullptr;
    QLabel* LBSenha = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLabel* LBSemSenha = nullptr;
    QFrame* Panel1 = nullptr;
    QLineEdit* DBEdit1 = nullptr;  // razao
    QLineEdit* DBEdit4 = nullptr;  // brumo_ip
    QLineEdit* DBEdit2 = nullptr;  // brumo_db
    QToolButton* sSpeedButton4 = nullptr;
    QLineEdit* DBEdit5 = nullptr;  // frente_ip
    QLineEdit* DBEdit3 = nullptr;  // frente_db
    QToolButton* sSpeedButton1 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QDataWidgetMapper* dsEmpresas = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public slots:
    // The window closes only through a successful connection or the cancel command.
    void reject() override {}

private:
    void BuildWindow();
    void ShowPage(QWidget* page);
    int CurrentRow() const;
    void SelectRow(int row);
    QString Field(int row, const char* name) const;
    void StartEditing(bool append);
    void SetEditing(bool editing);
    // Back to browsing: edit panel off, browse buttons on, Ok/Cancel off.
    void LeaveEditing();
    void ShowDataError(const QString& text);

    std::unique_ptr<IFileDialogs> ownFileDialogs_;
    Services services_;
    TConfigPassword password_;
    QSqlDatabase IBMySQLi;
    QString connectionName_;
    TEmpresasQuery* ZQueryEmpresas_ = nullptr;
    std::unique_ptr<TBDUtils> bdUtils_;
    bool shown_ = false;
    bool unlocked_ = false;
    bool connected_ = false;
    int editingRow_ = -1;  // the row open for editing, -1 when none
};
