#pragma once

// The texts of the details window, the time chart and the filters, UTF-8.
namespace quelbrin::res {

inline constexpr const char* kDetailsTitle = "详细信息";
inline constexpr const char* kTabTime = "时间";
inline constexpr const char* kTabPaths = "路径";
inline constexpr const char* kTabErrors = "错误";
inline constexpr const char* kTabReferrers = "来源页";
inline constexpr const char* kTabAgents = "客户端";
inline constexpr const char* kTabHostStatus = "主机与错误码";

inline constexpr const char* kBucketLabel = "时间段:";
inline constexpr const char* kBucketAuto = "自动";
inline constexpr const char* kBucketMinute = "分钟";
inline constexpr const char* kBucketHour = "小时";
inline constexpr const char* kBucketDay = "天";
inline constexpr const char* kShowBytes = "显示流量";
inline constexpr const char* kAxisRequests = "访问次数";
inline constexpr const char* kAxisBytes = "流量(字节)";
inline constexpr const char* kNoTime = "无时间的行: %1";
// The hover text of one bucket: %1 its start, %2 its offset, %3 requests, %4 bytes, then the
// classes.
inline constexpr const char* kBucketFigures =
    "%1 (%2)\n访问次数: %3\n流量: %4 字节\n2xx: %5  3xx: %6\n4xx: %7  5xx: %8  其他: %9";
inline constexpr const char* kSelectionHint = "在图表上拖动鼠标选择时段";
inline constexpr const char* kSelection = "已选时段: %1 至 %2";

// Shown instead of the panels when the run did not compute them.
inline constexpr const char* kPanelsNotComputed = "打开本窗口后分析的日志才有详细信息。";
inline constexpr const char* kPanelsFromStandardInput =
    "标准输入只能读取一次，无法重新分析：请把日志保存为文件后再打开。";

// The filter line: %1 what it keeps.
inline constexpr const char* kFilterOn = "筛选: %1";
inline constexpr const char* kFilterFiltered = "（筛除 %1 行）";
inline constexpr const char* kFilterPeriod = "时段 %1 至 %2";
inline constexpr const char* kFilterNoteSince = "时段 %1 起";
inline constexpr const char* kFilterNoteUntil = "时段 %1 前";
inline constexpr const char* kFilterNoteHosts = "主机 %1";
inline constexpr const char* kFilterNoteStatuses = "错误码 %1";
inline constexpr const char* kFilterSeparator = "；";
inline constexpr const char* kFilterValueSeparator = "、";

inline constexpr const char* kRerunStandardInput =
    "日志来自标准输入，只能读取一次，无法按筛选条件重新分析。";

inline constexpr const char* kFindTitle = "查找";
inline constexpr const char* kFindLabel = "查找内容:";
inline constexpr const char* kFindNotFound = "找不到“%1”。";

}  // namespace quelbrin::res
