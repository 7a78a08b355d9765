#pragma once

// The texts of the main frame, its menu and commands, UTF-8.
namespace quelbrin::res {

inline constexpr const char* kIdleMessage = "就绪";      // 57345
inline constexpr const char* kOpenDialogTitle = "打开";  // 61440
inline constexpr const char* kRecentFilePlaceholder = "最近文件";
inline constexpr const char* kRecentFilePrompt = "打开该文档";  // 57616 to 57631
inline constexpr const char* kRecentFileLabelFormat = "&%1 ";   // the framework's "&%d "
inline constexpr int kRecentFileLabelWidth = 30;

// The open-file dialog's filters, the first one selected.
inline constexpr const char* kLogFileFilters[] = {
    "日志文件(*.log)",
    "文本文件(*.txt)",
    "所有文件(*.*)",
};

// File Export: its save dialog, its filter, the name it proposes, and its messages (%1 the file).
inline constexpr const char* kExportDialogTitle = "导出";
inline constexpr const char* kExportFilter = "网页(*.html)";
inline constexpr const char* kExportDefaultName = "report.html";
inline constexpr const char* kExportWhileRunning = "日志分析尚未结束，请等分析结束后再导出。";
inline constexpr const char* kExportFailed = "无法写入 %1。";

// File Save to Database: its dialog (a database file, new or one that holds runs already), the
// label it asks for, and its message (%1 the file, %2 the store's own words, which name the run
// that holds a log already).
inline constexpr const char* kSaveDbDialogTitle = "保存到数据库";
inline constexpr const char* kSaveDbFilter = "运行数据库(*.db);;所有文件(*)";
inline constexpr const char* kSaveDbDefaultName = "runs.db";
inline constexpr const char* kSaveDbLabelPrompt = "运行的标签(例如服务器名，可留空):";
inline constexpr const char* kSaveDbFailed = "无法保存到 %1:\n%2";
inline constexpr const char* kSaveDbNoRun = "没有已完成的分析可以保存。";
// What the window says while a save goes on for longer than a moment (waiting for another
// program's save to the same file, most likely), and the button that gives it up.
inline constexpr const char* kSaveDbSaving = "正在保存到数据库……";
inline constexpr const char* kSaveDbStop = "停止";

inline constexpr const char* kMenuFile = "文件(&F)";
inline constexpr const char* kMenuEdit = "编辑(&E)";
inline constexpr const char* kMenuView = "查看(&V)";
inline constexpr const char* kMenuHelp = "帮助(&H)";

// Menu 128 item texts (the part after "\t" is the shortcut) and command strings (the status bar
// prompt, then after "\n" the tooltip).
struct CommandText {
    int nId;
    const char* pszMenu;
    const char* pszPrompt;
};

inline constexpr CommandText kCommandTexts[] = {
    {57600, "新建(&N)\tCtrl+N", "清除所有数据\n重置"},
    {57601, "打开(&O)...\tCtrl+O", "打开一个现有文档\n打开"},
    {32774, "导出(&E)...", "把本次分析的结果保存为一个网页\n导出"},
    {32775, "保存到数据库(&D)...", "把本次分析保存到运行数据库，供 --from 汇总\n保存到数据库"},
    {57607, "打印(&P)...\tCtrl+P", "打印活动文档\n打印"},
    {57609, "打印预览(&V)", "显示整页\n打印预览"},
    {57606, "打印设置(&R)...", "改变打印机及打印选项\n打印设置"},
    {57665, "退出(&X)", "退出应用程序；提示保存文档\n退出"},
    {57634, "复制(&C)\tCtrl+C", "复制被选对象并将其置于剪贴板上\n复制"},
    {59392, "工具栏(&T)", "显示或隐藏工具栏\n显隐工具栏"},
    {59393, "状态栏(&S)", "显示或隐藏状态栏\n显隐状态栏"},
    {57664, "关于 Quelbrin(&A)...", "显示程序信息，版本号和版权\n关于"},
    {57636, "查找(&F)...\tCtrl+F", "在表中查找指定的文本\n查找"},
    {57637, "查找下一个(&N)\tF3", "查找下一处指定的文本\n查找下一个"},
    {32771, "详细信息(&D)", "显示或隐藏详细信息窗口：时间图表和各项分析表\n详细信息"},
    {32772, "按所选时段分析(&P)", "重新分析日志，只统计时间图表上选定的时段\n按时段分析"},
    {32773, "清除筛选(&L)", "清除筛选条件，重新分析日志的全部行\n清除筛选"},
};

inline constexpr const char* kIndicatorCaps = "大写";    // 59137
inline constexpr const char* kIndicatorNum = "数字";     // 59138
inline constexpr const char* kIndicatorScroll = "滚动";  // 59139

// Document string 128.
inline constexpr const char* kDocString =
    "Quelbrin\n\nApache\n\n\nQuelbrin.Document\nApache Document";

}  // namespace quelbrin::res
