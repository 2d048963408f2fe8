#pragma once

#include "report.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform::report {

// An element of the form by its place: band index, element index in the band.
struct ElementRef
{
    int band = -1;
    int element = -1;
    bool operator==(const ElementRef &o) const { return band == o.band && element == o.element; }
};

// The editing model of the designer: one report, its selection and its history. Every
// change is a step that undo takes back whole; a step is kept as the form's XML before
// it, so undoing gives back exactly the form as it was.
class ReportDesign : public QObject
{
    Q_OBJECT
public:
    ReportDesign(std::unique_ptr<Report> report, const QString &fileName,
                 QObject *parent = nullptr);
    ~ReportDesign() override;

    Report &report() const { return *m_report; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &f) { m_fileName = f; }
    // Differs from the form as it was opened or last saved.
    bool isModified() const;

    // The fields of the datasets the caller binds, by dataset name; the expressions are
    // checked against these and the form's own datasets (whose fields are known once
    // they have been tried, and taken on trust before).
    void setFieldLists(const QMap<QString, QStringList> &fields);
    void setOwnFields(const QString &dataset, const QStringList &fields);
    QMap<QString, QStringList> fieldLists() const;
    // The engine's message for the expression, empty when it compiles.
    QString checkExpression(const QString &text, bool mustBeField = false) const;
    // The first refused expression of the form ("name: message"), empty when none.
    QString firstError() const;
    // Refuses a form with a refused expression (platform::Error with the engine's
    // message) and writes it under a temporary name renamed over the file.
    void save();

    // The selection: elements, or one band when no element is selected.
    const QList<ElementRef> &selection() const { return m_selection; }
    void select(const QList<ElementRef> &refs);
    int currentBand() const; // the band of the selection; -1 when nothing is selected
    void selectBand(int band);
    ReportElement *element(const ElementRef &r) const;
    ReportBand *band(int index) const;

    // Undoable steps. beginStep/endStep bracket a step made of several changes (a drag);
    // edit() is one change as one step.
    void beginStep();
    void endStep();
    void edit(const std::function<void()> &change);
    // As edit(), but a change of the same kind right after the last one (another press of
    // an arrow key on the same selection) joins that step instead of making a new one.
    void editJoined(const QString &kind, const std::function<void()> &change);
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();

    // Snapped to the designer's 0.5 mm grid.
    static double snap(double mm);

    void moveSelection(double dx, double dy);
    void resizeSelection(double dw, double dh);
    // A new element with a name of its own, selected; `expression` for a data field or
    // an expression.
    ElementRef addElement(int band, ReportElement::Kind kind, QPointF pos,
                          const QString &expression = QString());
    void deleteSelection();
    // The selected elements as form XML for the clipboard, and pasted into a band
    // (moved a little when they would cover what they were copied from).
    QByteArray copySelection() const;
    void paste(const QByteArray &xml, int band);
    enum Alignment { AlignLeft, AlignRight, AlignTop, AlignBottom, SameWidth, SameHeight };
    // Lines up the selection with its first element.
    void alignSelection(Alignment a);
    // A band of the type, placed among the bands in the order of the types; returns its index.
    int addBand(BandType type, int group = -1);
    void removeBand(int index);
    // A group with its header and footer around the detail; returns its level.
    int addGroup(const QString &expression);
    void removeGroup(int level);
    QString uniqueName(const QString &prefix) const;
    static QString bandTypeCaption(BandType t);

Q_SIGNALS:
    void changed();
    void selectionChanged();

private:
    void restore(const QByteArray &xml);
    std::unique_ptr<Report> m_report;
    QString m_fileName;
    QByteArray m_saved;
    QList<QByteArray> m_undo, m_redo;
    QByteArray m_stepStart;
    QString m_lastJoin; // the kind of the last step when it may be joined
    int m_stepDepth = 0;
    QList<ElementRef> m_selection;
    int m_band = -1;
    QMap<QString, QStringList> m_fields;
    QMap<QString, QStringList> m_ownFields;
};

} // namespace platform::report
