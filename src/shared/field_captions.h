// Captions that assistive technology reads with their fields. A screen
// reader names a field by its label only when the label is its buddy, and
// names a button without text (the "..." lookup, the calendar) only by an
// accessible name; both are set here once for every window.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vv::shared {

// The caption without its accelerator and its colon: "&File Code:" -> "File Code".
QString captionText(const QString& labelText);

// Makes `label` the caption of `field`: its buddy (Alt and the label's
// letter go there) and, where the field is a compound one (a code field or
// a date field), the name of its edit and of its button ("Look up File
// Code", "Calendar for Date Of Call").
// With `text`, the field is named so instead of by the label's text (`label`
// may then be null: a field that shares the caption of the one before it).
void setCaption(QLabel* label, QWidget* field, const QString& text = {});

// Pairs each label in `root`'s layouts that has no buddy yet with the field
// right after it: the next cell of its grid row, the next item of its box,
// or the field of its form row. Labels that show values, not captions
// (those without a colon), are left alone.
void captionFields(QWidget* root);

}  // namespace vv::shared
