<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Quelbrin</name>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>查看(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>新建(&amp;N)	Ctrl+N</source>
        <translation>&amp;New	Ctrl+N</translation>
    </message>
    <message>
        <source>清除所有数据
重置</source>
        <translation>Clear all data
Reset</translation>
    </message>
    <message>
        <source>打开(&amp;O)...	Ctrl+O</source>
        <translation>&amp;Open...	Ctrl+O</translation>
    </message>
    <message>
        <source>打开一个现有文档
打开</source>
        <translation>Open an existing document
Open</translation>
    </message>
    <message>
        <source>打印(&amp;P)...	Ctrl+P</source>
        <translation>&amp;Print...	Ctrl+P</translation>
    </message>
    <message>
        <source>打印活动文档
打印</source>
        <translation>Print the active document
Print</translation>
    </message>
    <message>
        <source>打印预览(&amp;V)</source>
        <translation>Print Pre&amp;view</translation>
    </message>
    <message>
        <source>显示整页
打印预览</source>
        <translation>Display full pages
Print Preview</translation>
    </message>
    <message>
        <source>打印设置(&amp;R)...</source>
        <translation>P&amp;rint Setup...</translation>
    </message>
    <message>
        <source>改变打印机及打印选项
打印设置</source>
        <translation>Change the printer and printing options
Print Setup</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>退出应用程序；提示保存文档
退出</source>
        <translation>Quit the application; prompts to save documents
Exit</translation>
    </message>
    <message>
        <source>复制(&amp;C)	Ctrl+C</source>
        <translation>&amp;Copy	Ctrl+C</translation>
    </message>
    <message>
        <source>复制被选对象并将其置于剪贴板上
复制</source>
        <translation>Copy the selection and put it on the Clipboard
Copy</translation>
    </message>
    <message>
        <source>工具栏(&amp;T)</source>
        <translation>&amp;Toolbar</translation>
    </message>
    <message>
        <source>显示或隐藏工具栏
显隐工具栏</source>
        <translation>Show or hide the toolbar
Toggle ToolBar</translation>
    </message>
    <message>
        <source>状态栏(&amp;S)</source>
        <translation>&amp;Status Bar</translation>
    </message>
    <message>
        <source>显示或隐藏状态栏
显隐状态栏</source>
        <translation>Show or hide the status bar
Toggle Status Bar</translation>
    </message>
    <message>
        <source>关于 Quelbrin(&amp;A)...</source>
        <translation>&amp;About Quelbrin...</translation>
    </message>
    <message>
        <source>显示程序信息，版本号和版权
关于</source>
        <translation>Display program information, version number and copyright
About</translation>
    </message>
    <message>
        <source>查找(&amp;F)...	Ctrl+F</source>
        <translation>&amp;Find...	Ctrl+F</translation>
    </message>
    <message>
        <source>在表中查找指定的文本
查找</source>
        <translation>Find the specified text in a table
Find</translation>
    </message>
    <message>
        <source>查找下一个(&amp;N)	F3</source>
        <translation>Find &amp;Next	F3</translation>
    </message>
    <message>
        <source>查找下一处指定的文本
查找下一个</source>
        <translation>Find the next occurrence of the text
Find Next</translation>
    </message>
    <message>
        <source>详细信息(&amp;D)</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>显示或隐藏详细信息窗口：时间图表和各项分析表
详细信息</source>
        <translation>Show or hide the details window: the time chart and the panel tables
Details</translation>
    </message>
    <message>
        <source>按所选时段分析(&amp;P)</source>
        <translation>Analyse the Selected &amp;Period</translation>
    </message>
    <message>
        <source>重新分析日志，只统计时间图表上选定的时段
按时段分析</source>
        <translation>Analyse the logs again, counting only the period selected on the time chart
Analyse Period</translation>
    </message>
    <message>
        <source>清除筛选(&amp;L)</source>
        <translation>C&amp;lear Filter</translation>
    </message>
    <message>
        <source>清除筛选条件，重新分析日志的全部行
清除筛选</source>
        <translation>Clear the filter and analyse every line of the logs again
Clear Filter</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>大写</source>
        <translation>CAP</translation>
    </message>
    <message>
        <source>数字</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>滚动</source>
        <translation>SCRL</translation>
    </message>
    <message>
        <source>最近文件</source>
        <translation>Recent File</translation>
    </message>
    <message>
        <source>打开该文档</source>
        <translation>Open this document</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>日志文件(*.log)</source>
        <translation>Log Files(*.log)</translation>
    </message>
    <message>
        <source>文本文件(*.txt)</source>
        <translation>Text Files(*.txt)</translation>
    </message>
    <message>
        <source>所有文件(*.*)</source>
        <translation>All Files(*.*)</translation>
    </message>
    <message>
        <source>总浏览次数:</source>
        <translation>Requests:</translation>
    </message>
    <message>
        <source>总访问流量:</source>
        <translation>Traffic:</translation>
    </message>
    <message>
        <source>格式错误行:</source>
        <translation>Malformed lines:</translation>
    </message>
    <message>
        <source>当前行数:</source>
        <translation>Current line:</translation>
    </message>
    <message>
        <source>访问统计</source>
        <translation>Access statistics</translation>
    </message>
    <message>
        <source>主机地址分析结果:</source>
        <translation>Hosts:</translation>
    </message>
    <message>
        <source>错误码分析结果:</source>
        <translation>Statuses:</translation>
    </message>
    <message>
        <source>IP地址</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>访问次数</source>
        <translation>Hits</translation>
    </message>
    <message>
        <source>总流量(字节)</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>百分比</source>
        <translation>Percent</translation>
    </message>
    <message>
        <source>错误码</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>次数</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>方法</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>路径</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>来源页</source>
        <translation>Referrer</translation>
    </message>
    <message>
        <source>客户端</source>
        <translation>User agent</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>详细信息</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Errors</translation>
    </message>
    <message>
        <source>主机与错误码</source>
        <translation>Hosts by status</translation>
    </message>
    <message>
        <source>时间段:</source>
        <translation>Bucket:</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>分钟</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>小时</source>
        <translation>Hour</translation>
    </message>
    <message>
        <source>天</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>显示流量</source>
        <translation>Show bytes</translation>
    </message>
    <message>
        <source>流量(字节)</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>无时间的行: %1</source>
        <translation>Lines without a time: %1</translation>
    </message>
    <message>
        <source>%1 (%2)
访问次数: %3
流量: %4 字节
2xx: %5  3xx: %6
4xx: %7  5xx: %8  其他: %9</source>
        <translation>%1 (%2)
Requests: %3
Bytes: %4
2xx: %5  3xx: %6
4xx: %7  5xx: %8  other: %9</translation>
    </message>
    <message>
        <source>在图表上拖动鼠标选择时段</source>
        <translation>Drag across the chart to select a period</translation>
    </message>
    <message>
        <source>已选时段: %1 至 %2</source>
        <translation>Selected: %1 to %2</translation>
    </message>
    <message>
        <source>打开本窗口后分析的日志才有详细信息。</source>
        <translation>Details are computed for logs analysed while this window is open.</translation>
    </message>
    <message>
        <source>标准输入只能读取一次，无法重新分析：请把日志保存为文件后再打开。</source>
        <translation>Standard input can be read only once and cannot be analysed again: save the log to a file and open that.</translation>
    </message>
    <message>
        <source>筛选: %1</source>
        <translation>Filter: %1</translation>
    </message>
    <message>
        <source>（筛除 %1 行）</source>
        <translation> (%1 lines left out)</translation>
    </message>
    <message>
        <source>时段 %1 至 %2</source>
        <translation>period %1 to %2</translation>
    </message>
    <message>
        <source>时段 %1 起</source>
        <translation>period from %1</translation>
    </message>
    <message>
        <source>时段 %1 前</source>
        <translation>period before %1</translation>
    </message>
    <message>
        <source>主机 %1</source>
        <translation>host %1</translation>
    </message>
    <message>
        <source>错误码 %1</source>
        <translation>status %1</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>日志来自标准输入，只能读取一次，无法按筛选条件重新分析。</source>
        <translation>The log came from standard input, which can be read only once: it cannot be analysed again with a filter.</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>查找内容:</source>
        <translation>Find what:</translation>
    </message>
    <message>
        <source>找不到“%1”。</source>
        <translation>Cannot find &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>日记分析尚未结束，你确定要退出吗？</source>
        <translation>The analysis has not finished. Do you really want to quit?</translation>
    </message>
    <message>
        <source>文件打开错误!</source>
        <translation>Cannot open the file!</translation>
    </message>
    <message>
        <source>文件读取错误!</source>
        <translation>Cannot read the file!</translation>
    </message>
    <message>
        <source>打开文档失败。</source>
        <translation>Failed to open the document.</translation>
    </message>
    <message>
        <source>无标题</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>关于Quelbrin</source>
        <translation>About Quelbrin</translation>
    </message>
    <message>
        <source>Quelbrin 1.0 版</source>
        <translation>Quelbrin Version 1.0</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>版权所有 (C) 2026 Quelbrin 开发者</source>
        <translation>Copyright (C) 2026 the Quelbrin developers</translation>
    </message>
    <message>
        <source>主机地址分析结果(IP数%d):</source>
        <translation>Hosts (%d addresses):</translation>
    </message>
    <message>
        <source>%1 需要 %2 MiB 的 zstd 解压窗口，超过了 %3 MiB 的内存上限。
请先解压再分析: zstd -dc --long=%4 %5 | quelbrin --report -</source>
        <translation>%1 needs a zstd window of %2 MiB, more than the memory limit of %3 MiB.
Decompress it first: zstd -dc --long=%4 %5 | quelbrin --report -</translation>
    </message>
    <message>
        <source>访问 %1 时发生了未知错误。</source>
        <translation>An unknown error occurred while accessing %1.</translation>
    </message>
    <message>
        <source>没有找到 %1。</source>
        <translation>%1 was not found.</translation>
    </message>
    <message>
        <source>%1 包含错误的路径。</source>
        <translation>%1 contains an incorrect path.</translation>
    </message>
    <message>
        <source>拒绝访问 %1。</source>
        <translation>Access to %1 was denied.</translation>
    </message>
    <message>
        <source>访问 %1 时遇到了共享冲突。</source>
        <translation>A sharing violation occurred while accessing %1.</translation>
    </message>
    <message>
        <source>访问 %1 时遇到了锁定冲突。</source>
        <translation>A locking violation occurred while accessing %1.</translation>
    </message>
    <message>
        <source>筛选条件:</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>起始时间(含):</source>
        <translation>Since (included):</translation>
    </message>
    <message>
        <source>截止时间(不含):</source>
        <translation>Until (excluded):</translation>
    </message>
    <message>
        <source>主机地址:</source>
        <translation>Hosts:</translation>
    </message>
    <message>
        <source>错误码:</source>
        <translation>Statuses:</translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> or </translation>
    </message>
    <message>
        <source>筛除行数:</source>
        <translation>Lines left out:</translation>
    </message>
    <message>
        <source>时间分布(每分钟):</source>
        <translation>Requests per minute:</translation>
    </message>
    <message>
        <source>时间分布(每小时):</source>
        <translation>Requests per hour:</translation>
    </message>
    <message>
        <source>时间分布(每天):</source>
        <translation>Requests per day:</translation>
    </message>
    <message>
        <source>无法读取时间的行数:</source>
        <translation>Lines without a readable time:</translation>
    </message>
    <message>
        <source>一天中各小时的访问:</source>
        <translation>Requests by hour of the day:</translation>
    </message>
    <message>
        <source>一周中各天的访问:</source>
        <translation>Requests by day of the week:</translation>
    </message>
    <message>
        <source>星期一</source>
        <translation>Monday</translation>
    </message>
    <message>
        <source>星期二</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <source>星期三</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <source>星期四</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>星期五</source>
        <translation>Friday</translation>
    </message>
    <message>
        <source>星期六</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <source>星期日</source>
        <translation>Sunday</translation>
    </message>
    <message>
        <source>请求路径分析结果</source>
        <translation>Paths</translation>
    </message>
    <message>
        <source>错误请求分析结果</source>
        <translation>Failed requests</translation>
    </message>
    <message>
        <source>来源页面分析结果</source>
        <translation>Referrers</translation>
    </message>
    <message>
        <source>用户代理分析结果</source>
        <translation>User agents</translation>
    </message>
    <message>
        <source>主机错误码分类结果</source>
        <translation>Status classes per host</translation>
    </message>
    <message>
        <source>(共%1条):</source>
        <translation> (%1 in all):</translation>
    </message>
    <message>
        <source>(共%1条, 显示前%2条):</source>
        <translation> (%1 in all, the first %2 shown):</translation>
    </message>
    <message>
        <source>星期</source>
        <translation>Weekday</translation>
    </message>
    <message>
        <source>来源页面</source>
        <translation>Referrer</translation>
    </message>
    <message>
        <source>用户代理</source>
        <translation>User agent</translation>
    </message>
    <message>
        <source>保存到数据库(&amp;D)...</source>
        <translation>Save to &amp;Database...</translation>
    </message>
    <message>
        <source>把本次分析保存到运行数据库，供 --from 汇总
保存到数据库</source>
        <translation>Save this analysis into a database of runs, for --from to add up
Save to database</translation>
    </message>
    <message>
        <source>保存到数据库</source>
        <translation>Save to Database</translation>
    </message>
    <message>
        <source>运行数据库(*.db);;所有文件(*)</source>
        <translation>Databases of runs (*.db);;All files (*)</translation>
    </message>
    <message>
        <source>运行的标签(例如服务器名，可留空):</source>
        <translation>Label of the run (a server&apos;s name, say; may be empty):</translation>
    </message>
    <message>
        <source>无法保存到 %1:
%2</source>
        <translation>Cannot save to %1:
%2</translation>
    </message>
    <message>
        <source>正在保存到数据库……</source>
        <translation>Saving to the database…</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>没有已完成的分析可以保存。</source>
        <translation>There is no finished analysis to save.</translation>
    </message>
    <message>
        <source>注意:</source>
        <translation>Note:</translation>
    </message>
    <message>
        <source>已保存的运行:</source>
        <translation>Saved runs:</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>标签</source>
        <translation>label</translation>
    </message>
    <message>
        <source>行数</source>
        <translation>lines</translation>
    </message>
    <message>
        <source>请求</source>
        <translation>requests</translation>
    </message>
    <message>
        <source>格式错误行</source>
        <translation>malformed</translation>
    </message>
    <message>
        <source>保存于</source>
        <translation>saved</translation>
    </message>
    <message>
        <source>访问日志报告</source>
        <translation>Access log report</translation>
    </message>
    <message>
        <source>概要</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>主机数:</source>
        <translation>Hosts:</translation>
    </message>
    <message>
        <source>%1 字节</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>被过滤的行:</source>
        <translation>Lines left out:</translation>
    </message>
    <message>
        <source>日志文件:</source>
        <translation>Logs:</translation>
    </message>
    <message>
        <source>(标准输入)</source>
        <translation>(standard input)</translation>
    </message>
    <message>
        <source>过滤条件:</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>时间范围:</source>
        <translation>Time span:</translation>
    </message>
    <message>
        <source>无可读取的时间</source>
        <translation>no readable time</translation>
    </message>
    <message>
        <source>无法读取时间的行:</source>
        <translation>Lines without a readable time:</translation>
    </message>
    <message>
        <source>时间分布</source>
        <translation>Over time</translation>
    </message>
    <message>
        <source>请求数随时间变化</source>
        <translation>Requests over time</translation>
    </message>
    <message>
        <source>流量随时间变化</source>
        <translation>Traffic over time</translation>
    </message>
    <message>
        <source>每分钟</source>
        <translation>per minute</translation>
    </message>
    <message>
        <source>每小时</source>
        <translation>per hour</translation>
    </message>
    <message>
        <source>每天</source>
        <translation>per day</translation>
    </message>
    <message>
        <source>每列合计 %1 个时间段（%2）</source>
        <translation>Each column adds up %1 buckets (%2)</translation>
    </message>
    <message>
        <source>各时间段的数值</source>
        <translation>The values of each bucket</translation>
    </message>
    <message>
        <source>各列的数值（共 %1 个时间段，按图中的列合计）</source>
        <translation>The values of each column (%1 buckets, added up as the chart&apos;s columns)</translation>
    </message>
    <message>
        <source>开始时间</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>请求数</source>
        <translation>Hits</translation>
    </message>
    <message>
        <source>按小时分布(日志的本地时间)</source>
        <translation>Requests by hour of the day (the log&apos;s local time)</translation>
    </message>
    <message>
        <source>按星期分布</source>
        <translation>Requests by day of the week</translation>
    </message>
    <message>
        <source>周一</source>
        <translation>Mon</translation>
    </message>
    <message>
        <source>周二</source>
        <translation>Tue</translation>
    </message>
    <message>
        <source>周三</source>
        <translation>Wed</translation>
    </message>
    <message>
        <source>周四</source>
        <translation>Thu</translation>
    </message>
    <message>
        <source>周五</source>
        <translation>Fri</translation>
    </message>
    <message>
        <source>周六</source>
        <translation>Sat</translation>
    </message>
    <message>
        <source>周日</source>
        <translation>Sun</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>Values</translation>
    </message>
    <message>
        <source>状态码类别</source>
        <translation>Status classes</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Class</translation>
    </message>
    <message>
        <source>请求路径</source>
        <translation>Paths</translation>
    </message>
    <message>
        <source>出错的请求(状态码 400 及以上)</source>
        <translation>Failed requests (status 400 and above)</translation>
    </message>
    <message>
        <source>前 %1 行，共 %2 行；--tsv 或 --json 输出全部行。</source>
        <translation>The first %1 rows of %2; --tsv or --json gives all of them.</translation>
    </message>
    <message>
        <source>共 %1 行。</source>
        <translation>%1 rows.</translation>
    </message>
    <message>
        <source>本次分析未计算此项(见 --panels)。</source>
        <translation>Not computed in this analysis (see --panels).</translation>
    </message>
    <message>
        <source>点击表头可排序。</source>
        <translation>Click a heading to sort by it.</translation>
    </message>
    <message>
        <source>由 Quelbrin %1 生成</source>
        <translation>Made by Quelbrin %1</translation>
    </message>
</context>
</TS>
