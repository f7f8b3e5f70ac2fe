// Anchors: the edges of its parent that a control follows when the parent is resized.
//
// A stored layout gives each control a dynamic property "anchors", a list of
// edges such as "left,top,right" (no property means left and top). A control
// anchored left and top keeps its place and size; anchored right it keeps its
// distance to the parent's right edge; anchored left and right it keeps both
// distances and stretches; anchored to neither it keeps its centre at the same
// fraction of the width. The same holds for top and bottom.
//
// A control moved or resized by code keeps its new geometry as the one to
// follow from, relative to the parent's size at that moment.
#pragma once

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QWidget;

namespace platform {

enum class Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };
Q_DECLARE_FLAGS(AnchorSet, Anchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(AnchorSet)

// "left,top" (also "|" or blanks between the names, any letter case); empty is left and top.
// Throws Error for a name that is no edge.
AnchorSet parseAnchors(const QString& text);

// Geometry of a control anchored by `anchors` that was at `rect` in a parent of
// `from`, once the parent is `to`.
QRect anchoredRect(const QRect& rect, AnchorSet anchors, const QSize& from, const QSize& to);

// The smallest size of `parent` at which, following their anchors from where
// they are now, no two of its controls overlap that do not overlap now, and
// none that stretches gets smaller than its minimum size hint (or its present
// size, where that is smaller). Where a pair could be kept apart either by
// width or by height, the one that costs the smaller share of the present
// size is taken.
QSize minimumSizeWithoutOverlap(QWidget* parent);

class Anchors : public QObject {
    Q_OBJECT
public:
    // Follows every direct child of `parent` by its "anchors" property, from
    // the geometry they have now. The object is a child of `parent`.
    static Anchors* attach(QWidget* parent);

    // Takes the controls' present geometry as the one to follow from.
    void rebase();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Anchors(QWidget* parent);
    struct Entry {
        QPointer<QWidget> control;
        AnchorSet anchors;
        QRect base;       // geometry at baseParent
        QSize baseParent; // the parent's size when base was taken
        QRect placed;     // what this object last set
    };
    void follow(const QSize& parentSize);

    QWidget* m_parent;
    std::vector<Entry> m_entries;
    QSize m_parentSize; // the parent's size when the controls were last placed
};

} // namespace platform
