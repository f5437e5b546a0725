// Report project files and the filling of their named parameters, without a page.
#include "report/ReportProject.h"
#include "report/ReportFill.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

TEST(ReportProject, ReadsReportsWithTheirBodiesAndMargins) {
    // The text mixes Windows and Unix line ends and has a "#" line both outside and inside a
    // report. Outside it is skipped as a comment; inside it belongs to the body.
    const QString text =
        QStringLiteral("TAVREL-REPORT-PROJECT 1\r\n# a comment\r\n\r\n"
                       "[report VComp margin=12.5]\r\n<p>{{X}}</p>\r\n# kept: inside a body\r\n[end]\r\n"
                       "[report Other]\n<p>two</p>\n[end]\n");
    QString error;
    const auto project = ParseReportProject(text, &error);
    ASSERT_TRUE(project) << error.toStdString();
    ASSERT_EQ(project->Reports.size(), 2);
    // Body lines are joined with a single line feed whatever the file used, and neither the
    // "[end]" line nor a last line break is part of the body.
    EXPECT_EQ(project->Reports[QStringLiteral("VComp")].Body,
              QStringLiteral("<p>{{X}}</p>\n# kept: inside a body"));
    EXPECT_DOUBLE_EQ(project->Reports[QStringLiteral("VComp")].MarginMm, 12.5);
    // A report that names no margin gets 18 mm.
    EXPECT_DOUBLE_EQ(project->Reports[QStringLiteral("Other")].MarginMm, 18);
}

TEST(ReportProject, RefusesWhatIsNoProjectNamingTheFault) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "line 1: not a report project"},
        {"<html>not a template</html>", "line 1: not a report project"},
        {"TAVREL-REPORT-PROJECT 1\n", "holds no report"},
        {"TAVREL-REPORT-PROJECT 1\n[report VComp]\n<p>", "\"VComp\" has no \"[end]\""},
        {"TAVREL-REPORT-PROJECT 1\nstray text\n", "line 2: a report begins with"},
        {"TAVREL-REPORT-PROJECT 1\n[report A colour=red]\n[end]\n",
         "line 2: unknown or bad setting \"colour=red\""},
        {"TAVREL-REPORT-PROJECT 1\n[report A margin=-3]\n[end]\n", "bad setting"},
        {"TAVREL-REPORT-PROJECT 1\n[report A]\n[end]\n[report A]\n[end]\n",
         "line 4: the report \"A\" is there twice"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(ParseReportProject(QString::fromUtf8(c.text), &error)) << c.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.text << " -> " << error.toStdString();
    }
}

TEST(ReportFill, PlacesSectionsEscapingAndLineBreaks) {
    // The values are chosen for what filling could get wrong: markup characters, a run of blanks,
    // both kinds of line break, a value of blanks alone, and a value that looks like a place.
    const TReportParameters p{{QStringLiteral("X"), QStringLiteral("Mr. <b>John</b> & Co")},
                              {QStringLiteral("FAX"), QStringLiteral("FAX:      555")},
                              {QStringLiteral("info"), QStringLiteral("one\r\ntwo\nthree")},
                              {QStringLiteral("blank"), QStringLiteral("   ")},
                              {QStringLiteral("loop"), QStringLiteral("{{X}}")}};
    struct Case {
        QString body;
        QString filled;
    };
    // Values are escaped, while the template's own markup passes through. The six blanks after
    // "FAX:" become three pairs of "&nbsp;" and a plain blank, which keeps the width and still
    // lets the line wrap. A section from "{{#name}}" to "{{/name}}" goes with all its content when
    // the value is unset or blank. "{{ X }}" with inner blanks and "{X}" are not places and stay
    // as written.
    const Case cases[] = {
        {QStringLiteral("Dear {{X}}:"), QStringLiteral("Dear Mr. &lt;b&gt;John&lt;/b&gt; &amp; Co:")},
        {QStringLiteral("{{FAX}}"), QStringLiteral("FAX:&nbsp; &nbsp; &nbsp; 555")},
        {QStringLiteral("{{info}}"), QStringLiteral("one<br>two<br>three")},
        {QStringLiteral("[{{unset}}]"), QStringLiteral("[]")},
        {QStringLiteral("a{{#unset}}<br>{{unset}}{{/unset}}b"), QStringLiteral("ab")},
        {QStringLiteral("a{{#blank}}<br>x{{/blank}}b"), QStringLiteral("ab")},
        {QStringLiteral("a{{#info}}<p>{{info}}</p>{{/info}}b"),
         QStringLiteral("a<p>one<br>two<br>three</p>b")},
        // A value is never read as a place of its own.
        {QStringLiteral("{{loop}}"), QStringLiteral("{{X}}")},
        {QStringLiteral("{{ X }} {X}"), QStringLiteral("{{ X }} {X}")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillReportBody(c.body, p), c.filled) << c.body.toStdString();
}

} // namespace
