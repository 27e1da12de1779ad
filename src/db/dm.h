#pragma once

#include "fbconnection.h"
#include "fbquery.h"
#include "fbtransaction.h"

// The data module: both database connections, their four transactions and
// the shared query objects, for the whole run of the program. Services take
// the data module they work on as a parameter; DM only names the program's
// own instance, for the company chooser when it is given none.
//
// Construction connects nothing. Both connections get the credentials of
// LoadDbCredentials() (user name default "SYSDBA"; ISC_USER and ISC_PASSWORD
// override the stored settings). The back-office name is set by start-up or
// the company chooser; the point-of-sale name by the audit, from the
// ENDERECO of the current TBTerminal row.
class TDM {
public:
    TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Back-office database.
    FbConnection IbConexaoNFe;
    // Point-of-sale database of the terminal being audited.
    FbConnection DB_FRENTE;

    FbTransaction IbTransNFe{IbConexaoNFe};      // default transaction of IbConexaoNFe
    FbTransaction IBTransaction1{IbConexaoNFe};
    FbTransaction TransEmpresa{IbConexaoNFe};
    FbTransaction TransfFrente{DB_FRENTE};       // default transaction of DB_FRENTE

    // General look-ups and writes of the import, the switch reads.
    FbQuery IbBuscas{IbConexaoNFe, IBTransaction1};
    // Highest numbers read while an item row is prepared.
    FbQuery IBBuscaTela{IbConexaoNFe, IBTransaction1};
    // The company record; the first row is the company.
    FbQuery IBEmpresa{IbConexaoNFe, TransEmpresa};
    FbQuery TBLancNF1{IbConexaoNFe, IbTransNFe, QStringLiteral("select * from lancnf1")};
    // The active terminals; its current row selects the point-of-sale database.
    FbQuery TBTerminal{IbConexaoNFe, IBTransaction1, QStringLiteral("select * from Terminal")};
    FbQuery QVenNFCe{DB_FRENTE, TransfFrente, QStringLiteral("select * from vendas")};
    FbQuery QVenNFCe_itens{DB_FRENTE, TransfFrente, QStringLiteral("select * from vendas")};
};

// The program's data module; set by whoever creates it (start-up, tests).
extern TDM* DM;
