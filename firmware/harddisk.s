; The slot ROM of the hard-disk card: a ProDOS block device of two units. The card does each
; transfer itself: a read of its I/O line 0 ($C080 + slot x 16) carries out the command block
; at $42-$47 and gives the error code ($00 done, $27 I/O error, $28 no device, $2B
; write-protected); lines 1 and 2 then hold the unit's block count, line 3 is non-zero when
; the Disk II in slot 6 has a disk in drive 1 (which then boots instead).

CMD     = $42           ; 0 status, 1 read, 2 write, 3 format
UNIT    = $43           ; bit 7: unit 2; bits 6-4: the slot
BUF     = $44
BLOCK   = $46
IORTS   = $FF58         ; an RTS of the Monitor
STACK   = $0100

IO_DO     = $C080
IO_BLOCKS = $C081
IO_BLOCKH = $C082
IO_FLOPPY = $C083

.segment "HARDDISK"
.org $C700

        ; Bytes 1, 3, 5 and 7 identify a block device (not a SmartPort) to the Monitor and to
        ; ProDOS.
        ldx #$20
        ldy #$00
        ldx #$03
        ldx #$3C

        ; The slot from the page the boot was called in.
        jsr IORTS
        tsx
        lda STACK,x
        asl a
        asl a
        asl a
        asl a
        tax
        lda IO_FLOPPY,x
        bne @floppy
        stx UNIT
        lda #$01
        sta CMD
        lda #$00
        sta BUF
        sta BLOCK
        sta BLOCK + 1
        lda #$08
        sta BUF + 1
        lda IO_DO,x             ; block 0 of unit 1 into $0800
        bne @floppy
        ldx UNIT
        jmp $0801               ; the boot block, with X = slot x 16
@floppy:
        jmp $C600

Driver:
        lda UNIT
        and #$70
        tax
        lda IO_DO,x
        pha
        ldy IO_BLOCKH,x
        lda IO_BLOCKS,x
        tax
        pla
        cmp #$01                ; carry set on an error
        rts

.res $FC - <*, $00
        .word $0000             ; the block count: ask the status call
        .byte $1F               ; two units; status, read, write and format
        .byte <Driver
