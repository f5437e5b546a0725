#pragma once
// The report engine the letters are printed with, in the steps a letter takes: clear the named
// parameters, name the project file, open it, set the parameters, execute a report by name (it
// is filled, laid out and shown in the print preview) and close the project.
#include "report/ReportDocument.h"
#include "report/ReportFill.h"
#include "report/ReportProject.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace report {

struct TReportOutcome {
    bool Printed = false;                      // the user printed it (or saved it as PDF)
    std::unique_ptr<TReportDocument> Document; // the report as shown; empty when none was
};

class TReportEngine {
public:
    void ClearParameters() { FParameters.clear(); }
    void SetParameter(const QString& name, const QString& value) { FParameters.insert(name, value); }
    const TReportParameters& Parameters() const { return FParameters; }

    void SetProjectFile(const QString& path) { FProjectFile = path; }
    QString ProjectFile() const { return FProjectFile; }
    // Reads the project file. A file that is missing, unreadable or not a report project is
    // reported to the user with its name, and false is returned: nothing can be printed.
    bool Open();
    bool IsOpen() const { return FProject.has_value(); }
    // Whether the open project holds the report; when not, the user is told (with the file's name).
    bool CheckReport(const QString& name) const;
    void Close() { FProject.reset(); }

    // Fills the report with the parameters and shows it in the print preview. A report the
    // project does not hold is reported to the user with the file's name.
    TReportOutcome ExecuteReport(const QString& name, QWidget* parent);
    // Where the preview offers to save the report on a workstation without a printer (saving
    // is the only way out there); empty leaves the choice to the print dialog.
    void SetSaveAsPath(const QString& path) { FSaveAsPath = path; }
    // The filled report without a preview (what ExecuteReport shows).
    std::unique_ptr<TReportDocument> BuildReport(const QString& name) const;

private:
    void ReportFailure(const QString& reason) const;

    QString FProjectFile;
    QString FSaveAsPath;
    std::optional<TReportProject> FProject;
    TReportParameters FParameters;
};

} // namespace report
