/*
 * Loads the credentials once and hands the same pair to both database connections.
 */
#include "dm.h"

#include "dbcredentials.h"

TDM* DM = nullptr;

TDM::TDM()
{
    const DbCredentials credentials = LoadDbCredentials();
    for (FbConnection* c : {&IbConexaoNFe, &DB_FRENTE}) {
        c->SetUserName(credentials.UserName);
        c->SetPassword(credentials.Password);
    }
}
