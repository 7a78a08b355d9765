#pragma once

// The interface texts of the program, UTF-8. Numbers are their string-table ids.
namespace quelbrin::res {

inline constexpr const char* kAppName = "Quelbrin";                                      // 57344
inline constexpr const char* kUntitled = "无标题";                                       // 61443
inline constexpr const char* kCloseWhileRunning = "日记分析尚未结束，你确定要退出吗？";  // 129
inline constexpr const char* kHostCaptionFormat = "主机地址分析结果(IP数%d):";           // 130
inline constexpr const char* kFileOpenError = "文件打开错误!";
inline constexpr const char* kFileReadError = "文件读取错误!";
// A zstd archive made with a large window (zstd --long=31): %1 the file, %2 the window it needs
// and %3 the limit, both in MiB, %4 the --long value that decodes it, %5 the file for a shell.
inline constexpr const char* kZstdWindowTooLarge =
    "%1 需要 %2 MiB 的 zstd 解压窗口，超过了 %3 MiB 的内存上限。\n"
    "请先解压再分析: zstd -dc --long=%4 %5 | quelbrin --report -";

// The framework's open-failure texts: 61856 first, then the cause with %1 as the absolute path.
inline constexpr const char* kOpenFailed = "打开文档失败。";                        // 61856
inline constexpr const char* kOpenUnknownError = "访问 %1 时发生了未知错误。";      // 61857
inline constexpr const char* kOpenNotFound = "没有找到 %1。";                       // 61858
inline constexpr const char* kOpenBadPath = "%1 包含错误的路径。";                  // 61859
inline constexpr const char* kOpenAccessDenied = "拒绝访问 %1。";                   // 61861
inline constexpr const char* kOpenSharingViolation = "访问 %1 时遇到了共享冲突。";  // 61867
inline constexpr const char* kOpenLockViolation = "访问 %1 时遇到了锁定冲突。";     // 61868

// Form 101: labels and the initial texts of its fields.
inline constexpr const char* kLabelRequests = "总浏览次数:";
inline constexpr const char* kLabelTraffic = "总访问流量:";
inline constexpr const char* kLabelMalformed = "格式错误行:";
inline constexpr const char* kLabelCurrentLine = "当前行数:";
inline constexpr const char* kGroupCounters = "访问统计";
inline constexpr const char* kHostCaptionInitial = "主机地址分析结果:";
inline constexpr const char* kStatusCaption = "错误码分析结果:";

// Table headings.
inline constexpr const char* kHeadingHost = "IP地址";
inline constexpr const char* kHeadingHits = "访问次数";
inline constexpr const char* kHeadingBytes = "总流量(字节)";
inline constexpr const char* kHeadingPercent = "百分比";
inline constexpr const char* kHeadingStatus = "错误码";
inline constexpr const char* kHeadingCount = "次数";

// The report command's sections beyond the form: the filter and the panels.
inline constexpr const char* kFilterCaption = "筛选条件:";
inline constexpr const char* kFilterSince = "起始时间(含):";
inline constexpr const char* kFilterUntil = "截止时间(不含):";
inline constexpr const char* kFilterHosts = "主机地址:";
inline constexpr const char* kFilterStatuses = "错误码:";
inline constexpr const char* kFilterOr = " 或 ";
inline constexpr const char* kFilteredLines = "筛除行数:";
inline constexpr const char* kFilterNote = "注意:";
// A report from saved runs: the runs that were added up, after the report's own sections.
inline constexpr const char* kSavedRuns = "已保存的运行:";
inline constexpr const char* kSavedRun = "运行";
inline constexpr const char* kSavedRunLabel = "标签";
inline constexpr const char* kSavedRunLines = "行数";
inline constexpr const char* kSavedRunRequests = "请求";
inline constexpr const char* kSavedRunMalformed = "格式错误行";
inline constexpr const char* kSavedRunAt = "保存于";
inline constexpr const char* kTimeCaptionMinute = "时间分布(每分钟):";
inline constexpr const char* kTimeCaptionHour = "时间分布(每小时):";
inline constexpr const char* kTimeCaptionDay = "时间分布(每天):";
inline constexpr const char* kNoTimeLines = "无法读取时间的行数:";
inline constexpr const char* kHourCaption = "一天中各小时的访问:";
inline constexpr const char* kWeekdayCaption = "一周中各天的访问:";
inline constexpr const char* kWeekdays[7] = {"星期一", "星期二", "星期三", "星期四",
                                             "星期五", "星期六", "星期日"};
inline constexpr const char* kPathsCaption = "请求路径分析结果";
inline constexpr const char* kErrorsCaption = "错误请求分析结果";
inline constexpr const char* kReferrersCaption = "来源页面分析结果";
inline constexpr const char* kAgentsCaption = "用户代理分析结果";
inline constexpr const char* kHostStatusCaption = "主机错误码分类结果";
// After a panel's caption: %1 the rows of the panel, %2 the rows shown.
inline constexpr const char* kRowsAll = "(共%1条):";
inline constexpr const char* kRowsTop = "(共%1条, 显示前%2条):";
inline constexpr const char* kHeadingTime = "时间";
inline constexpr const char* kHeadingHour = "小时";
inline constexpr const char* kHeadingWeekday = "星期";
inline constexpr const char* kHeadingMethod = "方法";
inline constexpr const char* kHeadingPath = "路径";
inline constexpr const char* kHeadingReferrer = "来源页面";
inline constexpr const char* kHeadingAgent = "用户代理";
inline constexpr const char* kHeadingClassOther = "其他";

}  // namespace quelbrin::res
