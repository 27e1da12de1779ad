#pragma once

#include <QString>
#include <vector>

struct TNFe;

// One line of the invoice tree: a group name ("Emit", "Produto2", "Lacre12")
// or a label with its value ("nNF= 1234", "vNF=1234.50"). The nodes carry
// text only; nothing reads them back.
struct TInvoiceTreeNode {
    QString Text;
    std::vector<TInvoiceTreeNode> Children;
};

// The tree of one invoice: its top-level nodes in the order the window shows
// them. It is the concatenation of the three parts below, which the import
// adds at different moments (the head once the header row is written, each
// item before its row, the tail at the end).
std::vector<TInvoiceTreeNode> BuildInvoiceTree(const TNFe& nfe);

// The header lines, the referenced documents ("NFRef" + k), "Emit", "Avulsa"
// (when it has a CNPJ) and "Dest".
std::vector<TInvoiceTreeNode> BuildInvoiceTreeHead(const TNFe& nfe);
// The node "Produto" + (index + 1) of the item at zero-based `index` of
// nfe.Det, with all its subgroups.
TInvoiceTreeNode BuildInvoiceTreeItem(const TNFe& nfe, int index);
// "Total", "Transp", "Cobr", "InfAdic", then "exporta" and "compra" when
// present.
std::vector<TInvoiceTreeNode> BuildInvoiceTreeTail(const TNFe& nfe);

// The nodes as text: one node per line, each ended by "\n", in depth-first
// order, indented by two blanks per level below the top. A line break inside
// a node's text (CR LF, CR or LF) is written as one blank, so that every line
// is one node.
QString InvoiceTreeText(const std::vector<TInvoiceTreeNode>& nodes);
