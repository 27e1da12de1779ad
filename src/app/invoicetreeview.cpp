/*
 * Builds tree-widget items from the invoice nodes, depth first: an item receives its finished
 * children before it is handed to its own parent, and the top-level items enter the widget
 * together in one call.
 */
#include "app/invoicetreeview.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

QTreeWidgetItem* NewItem(const TInvoiceTreeNode& node)
{
    auto* item = new QTreeWidgetItem(QStringList{node.Text});
    QList<QTreeWidgetItem*> children;
    children.reserve(qsizetype(node.Children.size()));
    for (const TInvoiceTreeNode& child : node.Children) children.append(NewItem(child));
    item->addChildren(children);
    return item;
}

}  // namespace

void AppendInvoiceTree(QTreeWidget* tree, const std::vector<TInvoiceTreeNode>& nodes)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(nodes.size()));
    for (const TInvoiceTreeNode& node : nodes) items.append(NewItem(node));
    tree->addTopLevelItems(items);
}
