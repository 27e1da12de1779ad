-- Point-of-sale database of one Brumo terminal: the tables and columns Verixa
-- reads (the real databases have many more). Used to make test and demo
-- databases.
--
-- Create the database first (page size 16384, default character set
-- WIN1252; legacy terminals use NONE with Windows-code-page text), then run
-- this file: every statement ends with ';' at the end of its line.
--
-- Amounts and quantities are exact NUMERIC columns, as the output book sums
-- them with trunc(quant * valor, 2).

CREATE TABLE CLIENTE (
    COD_CLI INTEGER NOT NULL PRIMARY KEY,
    NOME_CLI VARCHAR(60)
);

CREATE TABLE USUARIO (
    COD_USU INTEGER NOT NULL PRIMARY KEY,
    NOME_USU VARCHAR(40)
);

CREATE TABLE VENDAS (
    COD_VEN INTEGER NOT NULL PRIMARY KEY,
    NFCE_NUM INTEGER,
    NFCE_DATA_AUT TIMESTAMP,
    TOTAL_VEN NUMERIC(15,2),
    COD_CLI INTEGER,
    COD_USU INTEGER,
    CHAVE_NFCE VARCHAR(44),
    OFFLINE SMALLINT DEFAULT 0,
    CANCELADA_VEN SMALLINT DEFAULT 0,
    NFCE_CANCELADA CHAR(1) DEFAULT 'N',
    NFCE_PROTOCOLO VARCHAR(20)
);

CREATE INDEX VENDAS_NFCE_NUM ON VENDAS (NFCE_NUM);

CREATE GENERATOR GEN_VENDAS;

CREATE TABLE ITENS_VENDA (
    COD_ITEM INTEGER,
    COD_VEN INTEGER,
    CFOP_VENDAS_CF_EST_V VARCHAR(5),
    QUANT NUMERIC(15,3),
    VALOR NUMERIC(15,2),
    DESCONTO NUMERIC(15,2) DEFAULT 0,
    RATEIO_VALORDESC NUMERIC(15,2) DEFAULT 0,
    CANCELADO SMALLINT DEFAULT 0
);

CREATE INDEX ITENS_VENDA_COD_VEN ON ITENS_VENDA (COD_VEN);

COMMIT;
