// The invoice tree in a tree widget: appended after what is there, in the
// nodes' order and nesting, nothing expanded or selected.
#include "app/invoicetreeview.h"
#include "import/invoicetree.h"
#include "nfe/invoiceloader.h"
#include "nfe/notasfiscais.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

// The items as indented text, in the form InvoiceTreeText gives the nodes;
// every item expanded or selected is counted.
void Walk(QTreeWidgetItem* item, int depth, QString& text, int& opened)
{
    text += QString(2 * depth, u' ') + item->text(0) + u'\n';
    if (item->isExpanded() || item->isSelected()) ++opened;
    for (int i = 0; i < item->childCount(); ++i) Walk(item->child(i), depth + 1, text, opened);
}

TEST(InvoiceTreeView, AppendsEveryNodeAfterTheItemsAlreadyThere)
{
    TNotasFiscais notas;
    ASSERT_EQ(LoadInvoiceFile(notas, QStringLiteral(VERIXA_TEST_DATA "/xml/nfe400_proc.xml")),
              InvoiceReader::Xml);
    const std::vector<TInvoiceTreeNode> nodes = BuildInvoiceTree(notas[0].NFe);

    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("earlier")}));
    AppendInvoiceTree(&tree, nodes);
    AppendInvoiceTree(&tree, nodes);  // a second invoice of the same file

    ASSERT_EQ(tree.topLevelItemCount(), 1 + 2 * int(nodes.size()));
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("earlier"));
    QString text;
    int opened = 0;
    for (int i = 1; i < tree.topLevelItemCount(); ++i) Walk(tree.topLevelItem(i), 0, text, opened);
    const QString once = InvoiceTreeText(nodes);
    EXPECT_EQ(text, once + once);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(tree.currentItem(), nullptr);
    EXPECT_TRUE(once.contains(QStringLiteral("\n    Lacre12\n      nLacre=LAC-002\n")));
}

}  // namespace
