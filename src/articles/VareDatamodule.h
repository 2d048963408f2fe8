#pragma once

#include <QObject>

// The article data module: articles, groups, stock per department.
class TVareDatamodule : public QObject
{
    Q_OBJECT
public:
    explicit TVareDatamodule(QObject *parent = nullptr);
    ~TVareDatamodule() override;
};

extern TVareDatamodule *VareDatamodule;
