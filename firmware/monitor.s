; The start-up screen and the monitor: cold start, the command line, the BRK display and
; the colour test.

.include "apple2.inc"

.import List, NextA1
.export ColdStart, MonitorReset, MonitorBell, MonitorPrompt, ShowBreak
.export Print4Hex, NewLine

DIGITS  = A5L           ; hex digits typed for the current number

.segment "MAIN"

; Power-on, or a reset without a valid warm entry.
ColdStart:
        ldx #$FF
        txs
        lda #<OLDBRK
        sta BRKV
        sta IRQV
        lda #>OLDBRK
        sta BRKV + 1
        sta IRQV + 1
        lda #$4C
        sta NMIV
        lda #<MonitorReset
        sta NMIV + 1
        lda #>MonitorReset
        sta NMIV + 2
        jsr HOME
        lda #<Banner
        ldy #>Banner
        jsr PrintString
        jsr BELL
        jsr DiskInDrive1
        bcc @blockDevice
        jmp $C600
        ; Without a disk in drive 1, a block device in slot 7 (the hard disk) boots.
@blockDevice:
        lda $C701
        cmp #$20
        bne MonitorPrompt
        lda $C703
        bne MonitorPrompt
        lda $C705
        cmp #$03
        bne MonitorPrompt
        jmp $C700

; Carry set when drive 1 of the slot-6 controller finds a D5 AA 96 (or B5) address prologue within
; 4096 reads; the motor is turned off again when it does not. An empty drive reads noise, in
; which D5 AA alone turns up now and then. A nibble stays in the latch for a few reads.
DiskInDrive1:
        lda DRIVE1
        lda MOTORON
        lda Q7L
        ldx #$00
        ldy #$10
@read:  lda Q6L
@isd5:  cmp #$D5
        bne @count
:       lda Q6L
        bpl :-
        cmp #$D5
        beq :-
        cmp #$AA
        bne @isd5
:       lda Q6L
        bpl :-
        cmp #$AA
        beq :-
        cmp #$96
        beq @found
        cmp #$B5                ; a 13-sector disk's
        beq @found
        bne @isd5
@count: dex
        bne @read
        dey
        bne @read
        lda MOTOROFF
        clc
        rts
@found: sec
        rts

MonitorReset:
        jsr SETNORM
        jsr INIT
        jsr SETVID
        jsr SETKBD
MonitorBell:
        cld
        jsr BELL
MonitorPrompt:
        cld
        lda #$AA                ; '*'
        sta PROMPT
MonitorLine:
        jsr NewLine
        jsr GETLN
        ldy #$00
        sty MODE
Token:  lda #$00
        sta A2L
        sta A2H
        sta DIGITS
@char:  lda IN,y
        iny
        cmp #$E0                ; lower case as upper case
        bcc :+
        and #$DF
:       jsr Letter
        jsr HexValue
        bcs TokenEnd
        ldx #$04
:       asl A2L
        rol A2H
        dex
        bne :-
        ora A2L
        sta A2L
        inc DIGITS
        bne @char
TokenEnd:
        sty YSAV
        ldx #CommandCount - 1
:       cmp CommandKeys,x
        beq RunCommand
        dex
        bpl :-
        pha
        jsr Flush
        pla
        cmp #$8D
        beq MonitorLine
NextToken:
        ldy YSAV
        jmp Token
RunCommand:
        lda CommandHigh,x
        pha
        lda CommandLow,x
        pha
        rts                     ; to the command (address minus one), which goes on at NextToken

; B and C are commands, not digits, when they stand alone at the start of a token.
Letter: cmp #$C2
        beq :+
        cmp #$C3
        bne @digit
:       ldx DIGITS
        bne @digit
        ldx MODE
        bne @digit
        pha
        lda IN,y
        jsr HexValue
        pla
        bcc @digit
        tax                     ; the command: drop Letter's return address
        pla
        pla
        txa
        jmp TokenEnd
@digit: rts

; Commands: '.' ':' 'G' 'L' 'C' 'B'.
CommandKeys:
        .byte $AE, $BA, $C7, $CC, $C3, $C2
CommandCount = * - CommandKeys
CommandLow:
        .byte <(Dot - 1), <(Colon - 1), <(Go - 1), <(DoList - 1), <(DoColours - 1), <(Boot - 1)
CommandHigh:
        .byte >(Dot - 1), >(Colon - 1), >(Go - 1), >(DoList - 1), >(DoColours - 1), >(Boot - 1)

Dot:    lda DIGITS
        beq :+
        jsr A2ToA1
:       lda #$AE
        sta MODE
        jmp NextToken

Colon:  lda DIGITS
        beq :+
        lda A2L
        sta A3L
        lda A2H
        sta A3H
:       lda #$BA
        sta MODE
        jmp NextToken

Go:     jsr TakePC
        jsr @call
        jmp NextToken
@call:  jmp (PCL)

DoList: jsr TakePC
        jsr List
        jmp NextToken

DoColours:
        jsr Colours
        jmp NextToken

Boot:   jmp $C600

; A command's address: the number typed, else the last one.
TakePC: lda #$00
        sta MODE
        lda DIGITS
        beq :+
        lda A2L
        sta PCL
        lda A2H
        sta PCH
:       rts

NewLine:
        lda CH
        beq :+
        jmp CROUT
:       rts

A2ToA1: lda A2L
        sta A1L
        lda A2H
        sta A1H
        rts

; The end of a number: store it after ':', show a range after '.', else show one byte.
Flush:  lda DIGITS
        beq @done
        lda MODE
        cmp #$BA
        beq @store
        cmp #$AE
        beq @range
        jsr A2ToA1
        jsr ShowA1
        ldy #$00
        jmp ShowByte
@store: ldy #$00
        lda A2L
        sta (A3L),y
        inc A3L
        bne @done
        inc A3H
@done:  rts
@range: lda #$00
        sta MODE
@line:  jsr ShowA1
@byte:  ldy #$00
        jsr ShowByte
        jsr NextA1
        bcs @done
        lda A1L
        and #$07
        bne @byte
        beq @line

; A new line unless at the start of one, then "ADDR-" for A1.
ShowA1: jsr NewLine
        lda A1H
        ldx A1L
Print4Hex:
        jsr PRNTAX
        lda #$AD                ; '-'
        jmp COUT

; A blank, then the byte at (A1),Y.
ShowByte:
        lda #$A0
        jsr COUT
        lda (A1L),y
        jmp PRBYTE

; C clear and A = 0-15 for a hex digit character; C set otherwise.
HexValue:
        cmp #$B0
        bcc @no
        cmp #$BA
        bcc @digit
        cmp #$C1
        bcc @no
        cmp #$C7
        bcs @no
        sbc #$B6                ; carry clear: A - $B7
        clc
        rts
@digit: and #$0F
        rts
@no:    sec
        rts

; Print the zero-terminated text at A (low), Y (high); '|' is a new line.
PrintString:
        sta A4L
        sty A4H
        ldy #$00
@char:  lda (A4L),y
        beq @done
        cmp #'|'
        bne :+
        lda #$0D
:       ora #$80
        jsr COUT
        iny
        bne @char
        inc A4H
        bne @char
@done:  rts

; After BRK: "ADDR-  A=.. X=.. Y=.. P=.. S=..", then the prompt.
ShowBreak:
        stx XREG
        sty YREG
        pla
        sta STATUS
        pla
        sta PCL
        pla
        sta PCH
        tsx
        stx SPNT
        cld
        lda PCL
        sec
        sbc #$02
        sta PCL
        bcs :+
        dec PCH
:       jsr CROUT
        lda PCH
        ldx PCL
        jsr Print4Hex
        ldx #$00
@reg:   lda #$A0
        jsr COUT
        lda RegisterNames,x
        jsr COUT
        lda #$BD                ; '='
        jsr COUT
        lda ACC,x
        jsr PRBYTE
        inx
        cpx #$05
        bne @reg
        jsr CROUT
        jmp MonitorPrompt

RegisterNames:
        .byte $C1, $D8, $D9, $D0, $D3  ; A X Y P S

; The colour test: the 16 lo-res colours as bars, then hi-res colour bands, each until a
; key is pressed; back in text mode after.
Colours:
        jsr SETGR
        lda #39
        sta V2
        lda #$00
        sta A5L
@bar:   lda A5L
        jsr SETCOL
        lda A5L
        asl a
        adc #$04
        tay
        lda #$00
        jsr VLINE
        iny
        lda #$00
        jsr VLINE
        inc A5L
        lda A5L
        cmp #16
        bne @bar
        lda #<LoresCaption
        ldy #>LoresCaption
        jsr PrintString
        jsr RDKEY
        lda #$00
        sta A1L
        lda #$20
        sta A1H
        ldy #$00
@fill:  tya
        and #$7F
        tax
        lda HiresBands,x
        sta (A1L),y
        iny
        bne @fill
        inc A1H
        lda A1H
        cmp #$40
        bne @fill
        lda HIRES
        lda #<HiresCaption
        ldy #>HiresCaption
        jsr PrintString
        jsr RDKEY
        lda LORES
        jsr SETTXT
        jmp HOME

LoresCaption:
        .byte "|LO-RES COLOURS 0-15. PRESS A KEY.", 0
HiresCaption:
        .byte "|HI-RES: BLACK VIOLET GREEN WHITE|BLACK BLUE ORANGE WHITE. PRESS A KEY.", 0

; One 128-byte group of a hi-res line: eight bands of five bytes across the 40 columns.
; The band patterns alternate between even and odd columns so that each keeps one colour.
.macro band_byte column
    .local b, odd
    b = (column) / 5
    odd = (column) .mod 2
    .if b = 0 .or b = 4
        .byte b * $20
    .elseif b = 1
        .byte $55 ^ (odd * $7F)
    .elseif b = 2
        .byte $2A ^ (odd * $7F)
    .elseif b = 3
        .byte $7F
    .elseif b = 5
        .byte $D5 ^ (odd * $7F)
    .elseif b = 6
        .byte $AA ^ (odd * $7F)
    .else
        .byte $FF
    .endif
.endmacro

HiresBands:
.repeat 120, i
    band_byte i .mod 40
.endrep
.res 8, $00

Banner:
        .byte "TARVELIN OPEN FIRMWARE - NO BASIC|"
        .byte "|"
        .byte "FOR THE ORIGINAL APPLE ][+ FIRMWARE PUT|"
        .byte "APPLE2.ROM AND CHARACTER.ROM (NAMES IN|"
        .byte "LOWER CASE BUT THE A OF APPLE) IN|"
        .byte "$HOME/.LOCAL/SHARE/TARVELIN OR BESIDE|"
        .byte "THE PROGRAM.|"
        .byte "|"
        .byte "MONITOR: ADDR ADDR.ADDR ADDR:BYTES|"
        .byte "ADDRG ADDRL C (COLOURS) B (BOOT)|", 0
