# fish completion for velm: velm itself answers, from the words typed so far.
function __velm_complete
    set -l current (commandline -ct)
    set -q current[1]; or set current ''
    # The earlier words go unquoted already (-o), the word under the cursor as typed: velm
    # removes fish's quoting from that one alone.
    set -l reply (command velm __complete fish -- (commandline -opc)[2..-1] $current[1] 2>/dev/null)
    if test "$reply[1]" = files
        __fish_complete_path "$reply[2]"
        return
    end
    printf '%s\n' $reply[2..-1]
end
complete -c velm -f -a '(__velm_complete)'
