/*
 * Supplies the fixed wording of the HTML report: its summary, time charts, status classes, ranked
 * tables and footer. Localized finds English by the exact source text, so a wording edited here
 * loses its translation until the table's source text is changed to match.
 */
#pragma once

// The texts of the HTML page, UTF-8. %1, %2 are replaced in order.
namespace quelbrin::res {

inline constexpr const char* kPageTitle = "访问日志报告";
inline constexpr const char* kPageSummary = "概要";
inline constexpr const char* kPageHosts = "主机数:";
inline constexpr const char* kPageTrafficBytes = "%1 字节";
inline constexpr const char* kPageFiltered = "被过滤的行:";
inline constexpr const char* kPageLogs = "日志文件:";
inline constexpr const char* kPageStandardInput = "(标准输入)";
inline constexpr const char* kPageFilter = "过滤条件:";
inline constexpr const char* kPageNoFilter = "无";
inline constexpr const char* kPageSpan = "时间范围:";
inline constexpr const char* kPageNoSpan = "无可读取的时间";
inline constexpr const char* kPageNoTime = "无法读取时间的行:";

inline constexpr const char* kPageTimeSection = "时间分布";
inline constexpr const char* kPageTimeRequests = "请求数随时间变化";
inline constexpr const char* kPageTimeBytes = "流量随时间变化";
inline constexpr const char* kPageBucketMinute = "每分钟";
inline constexpr const char* kPageBucketHour = "每小时";
inline constexpr const char* kPageBucketDay = "每天";
// The two numbers are not interchangeable: %1 is how many periods one column adds up.
inline constexpr const char* kPageColumnOf = "每列合计 %1 个时间段（%2）";
inline constexpr const char* kPageTimeTable = "各时间段的数值";
inline constexpr const char* kPageTimeTableColumns = "各列的数值（共 %1 个时间段，按图中的列合计）";
inline constexpr const char* kHeadingStart = "开始时间";
inline constexpr const char* kHeadingRequests = "请求数";
// The same text as the details window's kAxisBytes, so a lookup by text gives both the same
// English.
inline constexpr const char* kHeadingTraffic = "流量(字节)";

inline constexpr const char* kPageHours = "按小时分布(日志的本地时间)";
inline constexpr const char* kPageWeekdays = "按星期分布";
// Monday is index 0. A weekday counted from Sunday as 0, as in tm_wday, must be shifted by (d + 6)
// % 7, which takes Sunday from 0 to 6.
inline constexpr const char* kWeekdayNames[7] = {"周一", "周二", "周三", "周四",
                                                 "周五", "周六", "周日"};
inline constexpr const char* kPageValues = "数值";

inline constexpr const char* kPageClasses = "状态码类别";
inline constexpr const char* kHeadingClass = "类别";
inline constexpr const char* kClassOther = "其他";

inline constexpr const char* kPagePaths = "请求路径";
// The limit of 400 is written into the text, so it has to change together with the rule that
// selects these rows.
inline constexpr const char* kPageErrors = "出错的请求(状态码 400 及以上)";
inline constexpr const char* kPageReferrers = "来源页面";
inline constexpr const char* kPageAgents = "用户代理";

// Here %1 is the rows shown and %2 the total, the reverse of kRowsTop in the text report: 50 of
// 1200 rows needs 50 first, then 1200.
inline constexpr const char* kPageTopRows = "前 %1 行，共 %2 行；--tsv 或 --json 输出全部行。";
// With no cut there is one number, and %1 is the total.
inline constexpr const char* kPageAllRows = "共 %1 行。";
inline constexpr const char* kPageNotComputed = "本次分析未计算此项(见 --panels)。";
inline constexpr const char* kPageSortHint = "点击表头可排序。";
inline constexpr const char* kPageFooter = "由 Quelbrin %1 生成";

}  // namespace quelbrin::res
