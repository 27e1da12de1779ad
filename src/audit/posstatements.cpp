#include "posstatements.h"

#include <algorithm>

namespace PosStatements {

namespace {

// The conditions on the sales (alias c) of the period that count for the
// book and the general total: authorised, not offline, not cancelled.
QString periodSales(const QString& start, const QString& end)
{
    return QStringLiteral("c.chave_nfce is not null and offline=0 and c.chave_nfce is not null and cancelada_ven = 0 "
                          "and nfce_cancelada= 'N'  and CAST(NFCE_DATA_AUT AS DATE) >= '")
        + start + QStringLiteral("' and  CAST(NFCE_DATA_AUT AS DATE) <= '") + end
        + QStringLiteral("' and NFCE_PROTOCOLO is not null");
}

// The sales of the output book: from and where of the book list, aliases c
// (vendas), cl (cliente) and u (usuario).
QString bookSales(const QString& start, const QString& end)
{
    return QStringLiteral(
               "from vendas c inner join cliente cl on cl.COD_cli=c.cod_cli inner join usuario u on u.cod_usu=c.cod_usu "
               "where ")
        + periodSales(start, end);
}

}

QString SaleTotal()
{
    return QStringLiteral("select total_ven from vendas where nfce_num = :NFCE_NUM and NFCE_PROTOCOLO is not null");
}

QString SaleTotals()
{
    return QStringLiteral(
        "select nfce_num, total_ven from vendas where nfce_num between :FIRST and :LAST and NFCE_PROTOCOLO is not null");
}

std::vector<std::pair<qint64, qint64>> NumberRanges(std::vector<qint64> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<std::pair<qint64, qint64>> ranges;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i + 1;
        while (j < numbers.size() && numbers[j] - numbers[i] < 2 * qint64(j - i + 1) + 64) ++j;
        ranges.emplace_back(numbers[i], numbers[j - 1]);
        i = j;
    }
    return ranges;
}

QString BookList(const QString& start, const QString& end)
{
    return QStringLiteral("select c.nfce_num,c.NFCE_DATA_AUT, cl.nome_cli,(total_ven)vTotal,u.nome_usu ")
        + bookSales(start, end) + QStringLiteral(" order by 1");
}

// The book's distinct numbers (k) drive the statement: each is joined to every
// sale of that number through the index on nfce_num, and from there on the
// joins, conditions and sums are those of the items statement of one number,
// with k.NFCE_NUM in place of the bound number. DISTINCT keeps a number that
// the book lists twice from doubling the sums.
QString BookItems(const QString& start, const QString& end)
{
    return QStringLiteral(
               "select k.NFCE_NUM,(i.CFOP_VENDAS_CF_EST_V) as CFOP,sum(trunc(i.quant*i.valor,2)-i.desconto-I.RATEIO_VALORDESC) as vTotal, "
               "sum(i.desconto)desconto,sum(I.RATEIO_VALORDESC)RATEIO_VALORDESC from (select distinct c.nfce_num ")
        + bookSales(start, end)
        + QStringLiteral(
               ") k inner join vendas c on c.nfce_num = k.nfce_num inner join itens_venda i on i.cod_ven=c.cod_ven "
               "where c.chave_nfce is not null and offline=0 and cancelada_ven = 0 and i.cancelado = 0 and nfce_cancelada= 'N' "
               "and NFCE_PROTOCOLO is not null group by 1,2 ");
}

QString GeneralTotal(const QString& start, const QString& end)
{
    return QStringLiteral("select sum(total_ven)vTotal from vendas c where ") + periodSales(start, end);
}

}
