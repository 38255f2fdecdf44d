#pragma once

// Pictures from outside that would hold their reader without end: a PostScript program that
// never ends, and a PDF of a million strokes in a few kilobytes (a minute to draw). Each call
// gives another, which the run has never met.

#include <QByteArray>
#include <QCoreApplication>
#include <QList>

namespace hostilepictures {

// An EPS of 80 x 40 points whose program never ends, a few bytes long.
inline QByteArray loopingEps()
{
    static int made = 0;
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 80 40\n%%Title: loop "
           + QByteArray::number(++made) + " "
           + QByteArray::number(QCoreApplication::applicationPid()) + "\n{ } loop\n";
}

// A PDF of a hundred points square holding a million strokes.
inline QByteArray strokesPdf()
{
    static int made = 0;
    QByteArray content = "0.1 w\n";
    content.reserve(20'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        content += "10 10 m 90 90 l S\n";
    const QByteArray packed = qCompress(content, 9).mid(4); // zlib, without Qt's length
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode >>\nstream\n"
            + packed + "\nendstream"};
    QByteArray pdf = "%PDF-1.4\n%" + QByteArray::number(++made) + "\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf +=
        "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

} // namespace hostilepictures
