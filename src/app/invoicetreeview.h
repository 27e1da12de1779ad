#pragma once

#include "import/invoicetree.h"

#include <vector>

class QTreeWidget;

// Appends the nodes as items at the end of the tree, each node's children
// under its item in order; the tree owns the new items. Nothing is expanded
// or selected, and the items already there stay as they are.
void AppendInvoiceTree(QTreeWidget* tree, const std::vector<TInvoiceTreeNode>& nodes);
