#pragma once
// The sizes the download dialog shows ("1.5 KB out of 2.25 MB"): bytes up to 1024, kilobytes up
// to 1 MB, megabytes up to 1 GB, gigabytes above, with at most two decimals and no trailing zeros.
#include <QString>

QString HelpSizeText(qint64 bytes);
// The label under the progress bar: "<copied> out of <total>".
QString HelpProgressText(qint64 copied, qint64 total);
