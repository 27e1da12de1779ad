-- The company registry's table as the Brumo set-up tools create it.
CREATE TABLE EMPRESAS (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cnpj TEXT,
  razao TEXT NOT NULL,
  fantasia TEXT,
  brumo_ip TEXT NOT NULL,
  brumo_db TEXT NOT NULL,
  frente_ip TEXT NOT NULL,
  frente_db TEXT
);
