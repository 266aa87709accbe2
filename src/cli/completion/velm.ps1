# PowerShell completion for velm: velm itself answers, from the words typed so far.
# Load it with: velm completion powershell | Out-String | Invoke-Expression
Register-ArgumentCompleter -Native -CommandName 'velm', 'velm.exe' -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)
    $words = @()
    foreach ($element in @($commandAst.CommandElements | Select-Object -Skip 1)) {
        if ($element.Extent.StartOffset -ge $cursorPosition) { break }
        $text = $element.Extent.Text
        if ($element.Extent.EndOffset -gt $cursorPosition) {
            $text = $text.Substring(0, $cursorPosition - $element.Extent.StartOffset)
        }
        $words += $text
    }
    # Windows PowerShell drops an empty argument; a pair of quotes reaches velm as one.
    if ($wordToComplete -eq '') { $words += '""' }
    $encoding = [Console]::OutputEncoding
    try {
        [Console]::OutputEncoding = [Text.Encoding]::UTF8
        $reply = @(& velm __complete powershell -- @words 2>$null)
    } finally {
        [Console]::OutputEncoding = $encoding
    }
    if ($reply.Count -eq 0) { return }
    if ($reply[0] -eq 'files') {
        [System.Management.Automation.CompletionCompleters]::CompleteFilename($wordToComplete)
        return
    }
    foreach ($line in @($reply | Select-Object -Skip 1)) {
        $parts = $line -split "`t", 3
        [System.Management.Automation.CompletionResult]::new(
            $parts[0], $parts[1], 'ParameterValue', $parts[2])
    }
}
