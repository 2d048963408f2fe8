#pragma once

#include "dataset.h"

namespace platform {

// A dataset held only in memory, with the same interface as the others: fields
// are declared with addField, rows are appended and posted as anywhere else.
class MemoryTable : public Dataset
{
    Q_OBJECT
public:
    explicit MemoryTable(QObject *parent = nullptr);

    Field &addField(const QString &name, QMetaType type, int size = 0);
    // Drops every row (the table stays open).
    void emptyTable();
    // Copies the rows of `source` (fields matched by name) after the rows held.
    void appendFrom(Dataset &source);

protected:
    void doOpen() override;
    bool rereadsOnRefresh() const override { return false; }
};

} // namespace platform
