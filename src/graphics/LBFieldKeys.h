#pragma once

// The keys of a merge field: its option dictionary, which documents store as the value of
// LBQFieldAttributeName in a text, and a text box's rollover entries of its fields. The text
// box, the canvas's field menus and cursors, the counter sheet and the merge read and write
// them; these are their one spelling.

#include <QString>

// --- A field's option dictionary ---
// The contact property the field shows, and when it was made.
inline const QString LBFieldPropertyNameKey = QStringLiteral("LBPropertyName");
inline const QString LBFieldTimeStampKey = QStringLiteral("LBFieldTimeStamp");
// The chosen entry of an identity field and the chosen format of a date, time or phone field.
inline const QString LBFieldIdentityIndexKey = QStringLiteral("LBIdentityFieldIndex");
inline const QString LBFieldDateFormatIndexKey = QStringLiteral("LBDateFormatIndex");
inline const QString LBFieldTimeFormatIndexKey = QStringLiteral("LBTimeFormatIndex");
inline const QString LBFieldPhoneFormatIndexKey = QStringLiteral("LBPhoneFormatIndex");
// A counter's first number, step, leading zeros and digits.
inline const QString LBCounterStartNumberKey = QStringLiteral("StartNumber");
inline const QString LBCounterIncrementKey = QStringLiteral("Increment");
inline const QString LBCounterIncludeZerosKey = QStringLiteral("IncludeZeros");
inline const QString LBCounterDigitsKey = QStringLiteral("NumDigits");

// --- A rollover entry of a text box (LBTextArea::fieldRolloverArray) ---
// The field's option dictionary, its rectangles as text, and its range as text.
inline const QString LBRolloverFieldDictionaryKey = QStringLiteral("LBFieldDictionary");
inline const QString LBRolloverRectArrayKey = QStringLiteral("LBRolloverRectArray");
inline const QString LBRolloverFieldRangeKey = QStringLiteral("LBFieldRange");
