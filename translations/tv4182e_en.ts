<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AssignPortDialog</name>
    <message>
        <source>、</source>
        <comment>between port names</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>分配串口设备</source>
        <translation>Assign Serial Devices</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>制造商</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>固定名称</source>
        <translation>Stable name</translation>
    </message>
    <message>
        <source>分配</source>
        <translation>Assign</translation>
    </message>
    <message>
        <source>取消分配</source>
        <translation>Unassign</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>COM%1 未分配（打开内置串口 /dev/ttyS%2）</source>
        <translation>COM%1 is not assigned (it opens the built-in port /dev/ttyS%2)</translation>
    </message>
    <message>
        <source>COM%1 现在指向 %2%3</source>
        <translation>COM%1 now leads to %2%3</translation>
    </message>
    <message>
        <source>（设备不在）</source>
        <translation> (device not present)</translation>
    </message>
    <message>
        <source>已将 COM%1 分配给 %2。</source>
        <translation>COM%1 is now assigned to %2. </translation>
    </message>
    <message>
        <source>已取消 COM%1 的分配。</source>
        <translation>COM%1 is no longer assigned. </translation>
    </message>
    <message>
        <source>COM%1 正在使用，在串口号列表中重新选择它后生效。</source>
        <translation>COM%1 is in use: the change counts once you pick it again in the port list.</translation>
    </message>
    <message>
        <source>在串口号列表中选择 COM%1 或保存设置后生效。</source>
        <translation>The change counts once you pick COM%1 in the port list or save the settings.</translation>
    </message>
    <message>
        <source>选择设备（或网关）和串口号，点“分配”后，串口号列表中的该项即打开此设备（链接放在 %1）。</source>
        <translation>Choose a device (or a gateway) and a port number, then press “Assign”: that entry of the port list then opens it (the links are kept in %1).</translation>
    </message>
    <message>
        <source>串口设备</source>
        <translation>Serial device</translation>
    </message>
    <message>
        <source>网关（串口服务器）</source>
        <translation>Gateway (serial device server)</translation>
    </message>
    <message>
        <source>主机</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>COM%1 现在指向网关 %2</source>
        <translation>COM%1 now leads to gateway %2</translation>
    </message>
    <message>
        <source>COM%1 现在指向 %2（不是有效的网关地址）</source>
        <translation>COM%1 now leads to %2 (not a valid gateway address)</translation>
    </message>
    <message>
        <source>网关主机名无效：%1</source>
        <translation>Not a valid gateway host name: %1</translation>
    </message>
    <message>
        <source>已将 COM%1 分配给网关 %2。</source>
        <translation>COM%1 is now assigned to gateway %2. </translation>
    </message>
</context>
<context>
    <name>CalibrationParameters</name>
    <message>
        <source>风速</source>
        <translation>Wind speed</translation>
    </message>
    <message>
        <source>温湿度参数</source>
        <translation>Temperature and humidity</translation>
    </message>
    <message>
        <source>光照度参数</source>
        <translation>Illuminance</translation>
    </message>
    <message>
        <source>大气气压参数</source>
        <translation>Air pressure</translation>
    </message>
    <message>
        <source>风向</source>
        <translation>Wind direction</translation>
    </message>
    <message>
        <source>电压值</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>电压低值</source>
        <translation>Low voltage</translation>
    </message>
    <message>
        <source>值0-10000，默认为4000</source>
        <translation>0-10000, default 4000</translation>
    </message>
    <message>
        <source>电压高值</source>
        <translation>High voltage</translation>
    </message>
    <message>
        <source>值1000-65535，默认为20000</source>
        <translation>1000-65535, default 20000</translation>
    </message>
    <message>
        <source>量程下限</source>
        <translation>Range min</translation>
    </message>
    <message>
        <source>值0-1000，默认为0</source>
        <translation>0-1000, default 0</translation>
    </message>
    <message>
        <source>量程上限</source>
        <translation>Range max</translation>
    </message>
    <message>
        <source>值1000-65000，默认为3000</source>
        <translation>1000-65000, default 3000</translation>
    </message>
    <message>
        <source>缩放系数</source>
        <translation>Scale factor</translation>
    </message>
    <message>
        <source>值范围为：0.5000-2.0000</source>
        <translation>Range 0.5000-2.0000</translation>
    </message>
    <message>
        <source>偏移量</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>值-2000-2000，默认为0</source>
        <translation>-2000-2000, default 0</translation>
    </message>
    <message>
        <source>温度偏移</source>
        <translation>T offset</translation>
    </message>
    <message>
        <source>湿度偏移</source>
        <translation>RH offset</translation>
    </message>
    <message>
        <source>光照量程缩放</source>
        <translation>Range scale</translation>
    </message>
    <message>
        <source>值范围为：0.2000-6.0000，默认为1</source>
        <translation>Range 0.2000-6.0000, default 1</translation>
    </message>
    <message>
        <source>光照偏移</source>
        <translation>Lux offset</translation>
    </message>
    <message>
        <source>值-2000-2000，默认为0,倍率为10</source>
        <translation>-2000-2000, default 0, factor 10</translation>
    </message>
    <message>
        <source>气压偏移</source>
        <translation>P offset</translation>
    </message>
    <message>
        <source>值0-10000，默认为400</source>
        <translation>0-10000, default 400</translation>
    </message>
    <message>
        <source>值1000-65534，默认为2000</source>
        <translation>1000-65534, default 2000</translation>
    </message>
    <message>
        <source>值1000-65000，默认为3600</source>
        <translation>1000-65000, default 3600</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>a row&apos;s name: its group&apos;s caption, its label</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>a button&apos;s name: its row&apos;s name, its caption</comment>
        <translation>%2 %1</translation>
    </message>
    <message>
        <source>读出</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>批量读参数</source>
        <translation>Read all</translation>
    </message>
</context>
<context>
    <name>LinkReasonText</name>
    <message>
        <source>无法建立 %1：%2</source>
        <translation>Cannot create %1: %2</translation>
    </message>
    <message>
        <source>无法建立 %1：文件夹不存在（%2 → %3）</source>
        <translation>Cannot create %1: the folder does not exist (%2 → %3)</translation>
    </message>
    <message>
        <source>%1 不是链接，未删除</source>
        <translation>%1 is not a link; not removed</translation>
    </message>
    <message>
        <source>无法删除 %1：%2</source>
        <translation>Cannot remove %1: %2</translation>
    </message>
    <message>
        <source>%1 → %2（设备不在）</source>
        <translation>%1 → %2 (device not present)</translation>
    </message>
    <message>
        <source>无法保存串口设置到 %1：%2</source>
        <translation>Cannot save the port settings to %1: %2</translation>
    </message>
    <message>
        <source>%1 → 网关 %2</source>
        <translation>%1 → gateway %2</translation>
    </message>
    <message>
        <source>%1 → %2（不是有效的网关地址）</source>
        <translation>%1 → %2 (not a valid gateway address)</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MODBUS设置</source>
        <translation>Modbus settings</translation>
    </message>
    <message>
        <source>串口设置</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>运行状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>设备地址修改操作</source>
        <translation>Change the device address</translation>
    </message>
    <message>
        <source>数据查询操作</source>
        <translation>Measurement query</translation>
    </message>
    <message>
        <source>二次开发命令观察窗口</source>
        <translation>Command monitor for developers</translation>
    </message>
    <message>
        <source>传感器校正参数</source>
        <translation>Sensor calibration</translation>
    </message>
    <message>
        <source>数据采集通讯状态指示</source>
        <translation>Communication status</translation>
    </message>
    <message>
        <source>设备地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>功能码</source>
        <translation>Func.</translation>
    </message>
    <message>
        <source>超始地址</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>数据长度</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>保存设置</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>运行状态：绿</source>
        <translation>Status: green</translation>
    </message>
    <message>
        <source>运行状态：黄</source>
        <translation>Status: yellow</translation>
    </message>
    <message>
        <source>运行状态：红</source>
        <translation>Status: red</translation>
    </message>
    <message>
        <source>误码率</source>
        <translation>Error rate</translation>
    </message>
    <message>
        <source>测试统计</source>
        <translation>Test count</translation>
    </message>
    <message>
        <source>将地址       改为</source>
        <translation>Change      to</translation>
    </message>
    <message>
        <source>将地址</source>
        <translation>Current address</translation>
    </message>
    <message>
        <source>改为</source>
        <translation>New address</translation>
    </message>
    <message>
        <source>读地址</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>定时时长(ms)</source>
        <translation>Period (ms)</translation>
    </message>
    <message>
        <source>单次</source>
        <translation>Once</translation>
    </message>
    <message>
        <source>循环</source>
        <translation>Poll</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>发送命令:</source>
        <translation>Request:</translation>
    </message>
    <message>
        <source>接收命令:</source>
        <translation>Reply:</translation>
    </message>
</context>
<context>
    <name>MeasurementPanel</name>
    <message>
        <source>温     度</source>
        <translation>Temp.</translation>
    </message>
    <message>
        <source>湿     度</source>
        <translation>Humid.</translation>
    </message>
    <message>
        <source>光 照 度</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>大气压力</source>
        <translation>Pressure</translation>
    </message>
    <message>
        <source>风速</source>
        <translation>Wind</translation>
    </message>
    <message>
        <source>风向</source>
        <translation>Dir.</translation>
    </message>
</context>
<context>
    <name>OpenFailureText</name>
    <message>
        <source>串口已被其他程序占用</source>
        <translation>the port is in use by another program</translation>
    </message>
    <message>
        <source>（%1，进程 %2）</source>
        <translation> (%1, process %2)</translation>
    </message>
    <message>
        <source>。提示：brltty 是盲文显示服务，不用时可执行 sudo systemctl stop brltty 停止它（或 sudo apt remove brltty 卸载），再重新插拔适配器</source>
        <translation>. Hint: brltty is the braille display service; if no braille display is used, stop it with sudo systemctl stop brltty (or remove it with sudo apt remove brltty), then plug the adapter in again</translation>
    </message>
    <message>
        <source>串口设备不存在</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>没有访问串口的权限（Linux 下用户需属于 dialout 组）</source>
        <translation>permission denied (on Linux the user needs the dialout group)</translation>
    </message>
    <message>
        <source>串口无法打开</source>
        <translation>the port could not be opened</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 毫秒</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>串口设备不存在（%1 不是有效的网关地址）</source>
        <translation>No such device (%1 is not a valid gateway address)</translation>
    </message>
    <message>
        <source>未安装网关支持模块（在 %2 未找到），无法连接网关 %1</source>
        <translation>Gateway support is not installed (not found at %2); cannot connect to gateway %1</translation>
    </message>
    <message>
        <source>找不到网关主机（%1）</source>
        <translation>Gateway host not found (%1)</translation>
    </message>
    <message>
        <source>无法解析网关主机（%1）：%2</source>
        <translation>Cannot look up the gateway host (%1): %2</translation>
    </message>
    <message>
        <source>网关 %1 的主机名在 %2内未能解析</source>
        <translation>The host name of gateway %1 was not resolved within %2</translation>
    </message>
    <message>
        <source>网关 %1 在 %2内无应答</source>
        <translation>Gateway %1 did not answer within %2</translation>
    </message>
    <message>
        <source>连接网关 %1 时被中止</source>
        <translation>Connecting to gateway %1 was stopped</translation>
    </message>
    <message>
        <source>网关 %1 拒绝连接</source>
        <translation>Gateway %1 refused the connection</translation>
    </message>
    <message>
        <source>无法连接网关 %1：%2</source>
        <translation>Cannot connect to gateway %1: %2</translation>
    </message>
</context>
<context>
    <name>ProfileText</name>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>无法读取文件：%1</source>
        <translation>cannot read the file: %1</translation>
    </message>
    <message>
        <source>文件内容不是参数表</source>
        <translation>the file holds no table of parameters</translation>
    </message>
    <message>
        <source>文件已损坏（%1）</source>
        <translation>the file is damaged (%1)</translation>
    </message>
    <message>
        <source>文件不是 %1 的参数文件</source>
        <translation>the file is not a parameter file of the %1</translation>
    </message>
    <message>
        <source>文件不是 %1 的参数文件（设备为“%2”）</source>
        <translation>the file is not a parameter file of the %1 (its device is “%2”)</translation>
    </message>
    <message>
        <source>文件的保存时间“saved”缺失或格式有误</source>
        <translation>the file’s time of saving, “saved”, is missing or malformed</translation>
    </message>
    <message>
        <source>文件中没有参数表“parameters”</source>
        <translation>the file has no table of parameters, “parameters”</translation>
    </message>
    <message>
        <source>文件缺少参数 %1</source>
        <translation>the file lacks the parameter %1</translation>
    </message>
    <message>
        <source>文件中的“%1”不是传感器的参数</source>
        <translation>“%1” in the file is no parameter of the sensor</translation>
    </message>
    <message>
        <source>参数 %1的值不是数字</source>
        <translation>the value of %1 is not a number</translation>
    </message>
    <message>
        <source>参数 %1的值无法写入，值范围为%2-%3</source>
        <translation>the value of %1 cannot be written: it must be %2 to %3</translation>
    </message>
    <message>
        <source>%1：%2 → %3</source>
        <translation>%1: %2 → %3</translation>
    </message>
    <message>
        <source>文件的设备地址“address”缺失或不在%1-%2之间</source>
        <translation>the file’s device address, “address”, is missing or not %1 to %2</translation>
    </message>
    <message>
        <source>文件大于 %1 MB，不是参数文件</source>
        <translation>the file is larger than %1 MB, so it is no profile</translation>
    </message>
    <message>
        <source>传感器拒绝（异常码 %1）</source>
        <translation>the sensor refused (exception code %1)</translation>
    </message>
    <message>
        <source>1秒内未收到传感器的正确回应</source>
        <translation>no valid reply from the sensor within 1 second</translation>
    </message>
    <message>
        <source>写入时%1</source>
        <translation>writing: %1</translation>
    </message>
    <message>
        <source>读回时%1</source>
        <translation>reading back: %1</translation>
    </message>
    <message>
        <source>读回的值为 %1</source>
        <translation>read back as %1</translation>
    </message>
    <message>
        <source>它是目录，不是普通文件</source>
        <translation>it is a folder, not a regular file</translation>
    </message>
    <message>
        <source>它是字符设备，不是普通文件</source>
        <translation>it is a character device, not a regular file</translation>
    </message>
    <message>
        <source>它是块设备，不是普通文件</source>
        <translation>it is a block device, not a regular file</translation>
    </message>
    <message>
        <source>它是命名管道，不是普通文件</source>
        <translation>it is a named pipe, not a regular file</translation>
    </message>
    <message>
        <source>它是套接字，不是普通文件</source>
        <translation>it is a socket, not a regular file</translation>
    </message>
    <message>
        <source>它不是普通文件</source>
        <translation>it is not a regular file</translation>
    </message>
</context>
<context>
    <name>QtProfileDialogs</name>
    <message>
        <source>参数文件 (*.json);;所有文件 (*)</source>
        <translation>Parameter files (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>保存参数到文件</source>
        <translation>Save Parameters to File</translation>
    </message>
    <message>
        <source>从文件写入参数</source>
        <translation>Write Parameters from File</translation>
    </message>
    <message>
        <source>确认写入参数</source>
        <translation>Confirm the parameter writes</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ReceivedVerdict</name>
    <message>
        <source>应答</source>
        <translation>reply</translation>
    </message>
    <message>
        <source>异常应答 %1：%2</source>
        <translation>exception %1: %2</translation>
    </message>
    <message>
        <source>不是本次请求的应答</source>
        <translation>a reply to another request</translation>
    </message>
    <message>
        <source>来自其他设备（地址 %1）</source>
        <translation>from another device (address %1)</translation>
    </message>
    <message>
        <source>应答损坏（校验或字节数不符）</source>
        <translation>damaged reply (CRC or byte count wrong)</translation>
    </message>
    <message>
        <source>应答不完整</source>
        <translation>incomplete reply</translation>
    </message>
    <message>
        <source>杂波，无法识别</source>
        <translation>noise, not a frame</translation>
    </message>
    <message>
        <source>无对应请求</source>
        <translation>nothing asked</translation>
    </message>
    <message>
        <source>，前有 %1 字节杂波</source>
        <translation>, after %1 bytes of noise</translation>
    </message>
    <message>
        <source>非法功能码</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>server device failure</translation>
    </message>
    <message>
        <source>已确认，设备仍在处理</source>
        <translation>acknowledge: the device is still working on it</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>server device busy</translation>
    </message>
    <message>
        <source>存储奇偶校验错误</source>
        <translation>memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation>gateway target device failed to respond</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>unknown exception</translation>
    </message>
</context>
<context>
    <name>RefusalText</name>
    <message>
        <source>你输入的设备地址格式有误!</source>
        <translation>The device address you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的功能码格式有误!</source>
        <translation>The function code you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的数据长度格式有误!</source>
        <translation>The register count you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的起始地址格式有误!</source>
        <translation>The start address you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的数据长度格式有误,正确的值应该为1-7!</source>
        <translation>The register count you entered is not valid; it must be 1 to 7!</translation>
    </message>
    <message>
        <source>你输入的定时时长格式有误，应该为数字，值范围为100-60000!</source>
        <translation>The period you entered is not valid; it must be a number from 100 to 60000!</translation>
    </message>
    <message>
        <source>你输入的定时时长格式有误，应该为数字，值范围为50-60000!</source>
        <translation>The period you entered is not valid; it must be a number from 50 to 60000!</translation>
    </message>
    <message>
        <source>你输入的值有误!</source>
        <translation>The value you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的原设备地址格式有误!</source>
        <translation>The current device address you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的目标设备地址格式有误!</source>
        <translation>The new device address you entered is not valid!</translation>
    </message>
    <message>
        <source>请指定正确的设备地址，正确值范围为1-35</source>
        <translation>Please give a valid device address: 1 to 35</translation>
    </message>
    <message>
        <source>请指定正确的设备地址，正确值范围为1-35!</source>
        <translation>Please give a valid device address: 1 to 35!</translation>
    </message>
</context>
<context>
    <name>SaveAs</name>
    <message>
        <source>已保存到 %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
</context>
<context>
    <name>TrafficLogModel</name>
    <message>
        <source>读测量值</source>
        <translation>read the measurements</translation>
    </message>
    <message>
        <source>批量读参数</source>
        <translation>read all parameters</translation>
    </message>
    <message>
        <source>读参数：%1</source>
        <translation>read parameter: %1</translation>
    </message>
    <message>
        <source>写参数：%1 = %2</source>
        <translation>write parameter: %1 = %2</translation>
    </message>
    <message>
        <source>读地址</source>
        <translation>read the address</translation>
    </message>
    <message>
        <source>修改地址为 %1</source>
        <translation>change the address to %1</translation>
    </message>
    <message>
        <source>请求</source>
        <translation>request</translation>
    </message>
    <message>
        <source>地址 %1</source>
        <translation>address %1</translation>
    </message>
    <message>
        <source>，</source>
        <comment>between the values of a reply</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>发送</source>
        <translation>sent</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>received</translation>
    </message>
    <message>
        <source>：</source>
        <comment>between a verdict and the values</comment>
        <translation>: </translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>数据（十六进制）</source>
        <translation>Bytes (hex)</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Meaning</translation>
    </message>
    <message>
        <source>距请求</source>
        <translation>After request</translation>
    </message>
    <message>
        <source>丢弃：此连接上尚未发出请求</source>
        <translation>Dropped: nothing was asked on this connection</translation>
    </message>
    <message>
        <source>丢弃：协议号 %1，不是 Modbus 的 0</source>
        <translation>Dropped: protocol %1, not Modbus&apos;s 0</translation>
    </message>
    <message>
        <source>丢弃：迟到或不属于任何请求的应答（事务号 %1，等待的是 %2）</source>
        <translation>Dropped: a late answer or nobody&apos;s (transaction %1, awaited %2)</translation>
    </message>
    <message>
        <source>丢弃：单元 %1 的应答，请求的是单元 %2</source>
        <translation>Dropped: an answer from unit %1, unit %2 was asked</translation>
    </message>
    <message>
        <source>丢弃：长度 %1 不可能出现，数据流无法继续解析，已收到的全部丢弃</source>
        <translation>Dropped: length %1 is impossible; the stream cannot be followed, all that had come is dropped</translation>
    </message>
    <message>
        <source>丢弃：未被读取的应答，发送下一请求前清除</source>
        <translation>Dropped: an answer not read, cleared for the next request</translation>
    </message>
    <message>
        <source>丢弃</source>
        <translation>Dropped</translation>
    </message>
</context>
<context>
    <name>TrafficLogWindow</name>
    <message>
        <source>通信记录</source>
        <translation>Traffic Log</translation>
    </message>
    <message>
        <source>通信记录列表</source>
        <translation>Traffic log entries</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>只看错误</source>
        <translation>Errors only</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>导出 CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>通信记录.csv</source>
        <translation>traffic-log.csv</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
</context>
<context>
    <name>TrendChart</name>
    <message>
        <source>%1（%2）</source>
        <comment>a measurement and its unit</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>趋势曲线</source>
        <translation>Trend curves</translation>
    </message>
    <message>
        <source>左右方向键移动读数光标</source>
        <translation>The left and right arrow keys move the reading cursor</translation>
    </message>
    <message>
        <source>无数据</source>
        <translation>no data</translation>
    </message>
</context>
<context>
    <name>TrendWindow</name>
    <message>
        <source>趋势图</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>时间范围</source>
        <translation>Time span</translation>
    </message>
    <message>
        <source>最近 1 分钟</source>
        <translation>Last minute</translation>
    </message>
    <message>
        <source>最近 10 分钟</source>
        <translation>Last 10 minutes</translation>
    </message>
    <message>
        <source>最近 1 小时</source>
        <translation>Last hour</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>保存图片…</source>
        <translation>Save Image…</translation>
    </message>
    <message>
        <source>将指针移到曲线上（或用左右方向键）查看时间和数值</source>
        <translation>Move the pointer over the curves (or use the left and right arrow keys) to read the time and the values</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>&#x3000;</source>
        <comment>between the values of the readout</comment>
        <translation>   </translation>
    </message>
    <message>
        <source>导出 CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>趋势.csv</source>
        <translation>trend.csv</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save Image</translation>
    </message>
    <message>
        <source>趋势.png</source>
        <translation>trend.png</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>全部（自程序启动起）</source>
        <translation>All (since start)</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>TV4182E传感器软件</source>
        <translation>TV4182E Sensor Tool</translation>
    </message>
    <message>
        <source>%1-%2</source>
        <comment>the window&apos;s caption: its title, the maker&apos;s web address</comment>
        <translation>%1 - %2</translation>
    </message>
    <message>
        <source>请选择端口</source>
        <translation>Please choose a port</translation>
    </message>
    <message>
        <source>所选的串行端口已被其他设备所使用!</source>
        <translation>The chosen serial port is in use by another device!</translation>
    </message>
    <message>
        <source>串口设置保存成功</source>
        <translation>Serial port settings saved</translation>
    </message>
    <message>
        <source>系统信息</source>
        <translation>System Information</translation>
    </message>
    <message>
        <source>系统提示</source>
        <translation>System Notice</translation>
    </message>
    <message>
        <source>串口 COM%1 无法打开：%2</source>
        <translation>Serial port COM%1 cannot be opened: %2</translation>
    </message>
    <message>
        <source>串口设置已保存。</source>
        <translation>The serial port settings were saved.</translation>
    </message>
    <message>
        <source>分配串口设备…</source>
        <translation>Assign Serial Devices…</translation>
    </message>
    <message>
        <source>保存参数到文件</source>
        <translation>Save Parameters to File</translation>
    </message>
    <message>
        <source>从文件写入参数</source>
        <translation>Write Parameters from File</translation>
    </message>
    <message>
        <source>保存参数到文件…</source>
        <translation>Save Parameters to File…</translation>
    </message>
    <message>
        <source>从文件写入参数…</source>
        <translation>Write Parameters from File…</translation>
    </message>
    <message>
        <source>正在循环查询，请先按“停止”。</source>
        <translation>Polling is running: press “Stop” first.</translation>
    </message>
    <message>
        <source>读参数时%1，%2</source>
        <translation>Reading the parameters: %1. %2</translation>
    </message>
    <message>
        <source>未保存参数。</source>
        <translation>Nothing was saved.</translation>
    </message>
    <message>
        <source>传感器参数-地址%1.json</source>
        <translation>sensor-parameters-address-%1.json</translation>
    </message>
    <message>
        <source>无法保存参数到 %1：%2</source>
        <translation>Cannot save the parameters to %1: %2</translation>
    </message>
    <message>
        <source>参数已保存到 %1</source>
        <translation>Parameters saved to %1</translation>
    </message>
    <message>
        <source>无法使用参数文件 %1：%2。未向传感器发送任何命令。</source>
        <translation>Cannot use the parameter file %1: %2. Nothing was sent to the sensor.</translation>
    </message>
    <message>
        <source>未写入参数。</source>
        <translation>Nothing was written.</translation>
    </message>
    <message>
        <source>传感器的参数与文件相同，无需写入。</source>
        <translation>The sensor already holds the file’s parameters: nothing to write.</translation>
    </message>
    <message>
        <source>以下 %1 个参数将写入传感器（传感器的值 → 文件的值）：</source>
        <translation>Parameters to write to the sensor: %1 (sensor’s value → file’s value):</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>写入参数进度</source>
        <translation>Writing parameters</translation>
    </message>
    <message>
        <source>%1（已取消，未写入）</source>
        <translation>%1 (cancelled, not written)</translation>
    </message>
    <message>
        <source>正在写入 %1（%2/%3）…</source>
        <translation>Writing %1 (%2 of %3)…</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>已写入并核对 %1 个参数。</source>
        <translation>Parameters written and verified: %1.</translation>
    </message>
    <message>
        <source>

以下 %1 个参数未能写入或核对：
%2</source>
        <translation>

Parameters not written or not verified: %1
%2</translation>
    </message>
    <message>
        <source>打开串口出错，请确定串口是否已被占用</source>
        <translation>Cannot open the serial port: check whether another program is using it</translation>
    </message>
    <message>
        <source>趋势图…</source>
        <translation>Trend…</translation>
    </message>
    <message>
        <source>通信记录…</source>
        <translation>Traffic Log…</translation>
    </message>
    <message>
        <source>经网关连接时，波特率由网关设定，此处的选择不起作用</source>
        <translation>Through a gateway the gateway sets the baud rate; the choice here has no effect</translation>
    </message>
</context>
</TS>
