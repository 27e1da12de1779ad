#pragma once

#include "base/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

// Purchase invoices (NF-e 4.00, model 55) as XML files, for the import's
// tests, its benchmark and the demo. Only what a purchase import reads is
// written; every amount is written with two places, quantities with four.
namespace PurchaseXml {

struct Party {
    QString cnpj;  // 14 digits (or 11 for a CPF)
    QString name;
    QString street = QStringLiteral("RUA DAS FLORES");
    QString number = QStringLiteral("100");
    QString district = QStringLiteral("CENTRO");
    int cityCode = 3106200;
    QString city = QStringLiteral("BELO HORIZONTE");
    QString state = QStringLiteral("MG");
    QString cep = QStringLiteral("30110000");  // written as given
    QString phone = QStringLiteral("3133334444");
    QString ie = QStringLiteral("0623079040081");
};

struct Item {
    QString code;                           // cProd
    QString ean = QStringLiteral("SEM GTIN");
    QString name;
    QString ncm = QStringLiteral("22021000");
    QString cfop = QStringLiteral("5102");
    QString unit = QStringLiteral("UN");
    QString quantity = QStringLiteral("1.0000");    // qCom as written
    QString unitPrice = QStringLiteral("10.00");    // vUnCom as written
    Decimal total = Decimal::FromInt(10);           // vProd
    Decimal discount;
    Decimal freight;
    int origin = 0;
    QString cst = QStringLiteral("00");     // ICMS CST; empty for Simples Nacional
    QString csosn;                          // CSOSN when cst is empty
    Decimal icmsBase, icmsRate, icmsValue;
    Decimal stBase, stValue;
    Decimal ipiBase, ipiRate, ipiValue;     // IPI per unit: ipiBase zero, ipiValue set
};

struct Invoice {
    int number = 1;
    int series = 1;
    int model = 55;
    QString nature = QStringLiteral("VENDA DE MERCADORIA");
    QDate issued = QDate(2026, 11, 10);
    QDate left = QDate(2026, 11, 11);      // dhSaiEnt; null for none
    Party emitter;
    Party recipient;
    std::vector<Item> items;
    bool protocol = true;                  // protNFe with the key, status 100
    QString protocolNumber = QStringLiteral("131260000000001");
    Decimal totalFreight, totalInsurance, totalOther;

    // The 44-digit access key (check digit computed).
    QString Key() const;
};

QByteArray Document(const Invoice& invoice);
// Several invoices in one file (each an nfeProc, inside one root element).
QByteArray Documents(const std::vector<Invoice>& invoices);

}
